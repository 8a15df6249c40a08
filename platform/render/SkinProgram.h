#pragma once
// The skin shader: the lit model of the 3D pass extended by the material knobs of skins (patterns
// laid along a rope or up a stick, metal, gloss, glow; see platform/graphics/SkinPattern.h). Ropes,
// chain links and meshes whose material carries a pattern are drawn with it; everything else keeps
// the plain lit shader.
//
// Vertex layout as the lit shader's (0 position, 1 normal, 2..5 instance matrix) plus attribute 6:
// surface coordinates (metres along the rope, cos and sin of the angle around it). Meshes have none
// and take their coordinates from their own height and axis instead.
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/graphics/Material.h"

namespace tu::render {

inline constexpr unsigned kSurfaceCoordAttribute = 6;

// True when a material asks for anything the plain lit shader cannot draw.
bool NeedsSkinShader(const Material& material);

class SkinProgram {
public:
    // Rope tubes carry their own surface coordinates; meshes stand along +Y; a ring lies in X-Z.
    enum class Coords { Attribute = 0, MeshAxis = 1, Ring = 2 };

    ~SkinProgram();
    bool Init();
    unsigned id() const { return mProgram; }

    // Per camera: the same light and view the lit shader gets.
    void SetFrame(const glm::mat4& viewProj, glm::vec3 lightDir, glm::vec3 lightColor, glm::vec3 skyAmbient,
                  glm::vec3 groundAmbient, glm::vec3 cameraPos);
    // Per draw; leaves the program bound. `fallbackSpecular` is the shading's usual highlight,
    // used when the material sets no gloss of its own; `ringRadius`, a ring's centre-line radius in its
    // mesh's units, for Coords::Ring.
    void SetDraw(const glm::mat4& model, const Material& material, Coords coords, glm::vec2 fallbackSpecular,
                 float ringRadius = 0.0f);

private:
    unsigned mProgram = 0;
    int mModel = -1, mNormalMat = -1, mViewProj = -1, mColor = -1, mEmission = -1, mLightDir = -1,
        mLightColor = -1, mSky = -1, mGround = -1, mCameraPos = -1, mSpecular = -1, mPattern = -1,
        mPatternParams = -1, mPatternColor = -1, mMetallic = -1, mGlow = -1, mCoords = -1, mAidMark = -1,
        mAidInk = -1, mRing = -1;
};

}  // namespace tu::render
