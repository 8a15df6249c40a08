/*
 * Shades ropes, rings and standing meshes with computed patterns, metal and gloss, reading no
 * texture. The shaders bring the three kinds of geometry to one surface coordinate, metres along
 * plus cos and sin around, and derive pattern and aid marks from it before lighting the result.
 * Init has to succeed first; then SetFrame loads view and light per camera, and SetDraw loads
 * transform and material before a draw call. Uniform values stay in the program between calls,
 * which lets the draws of one camera share a single SetFrame.
 */
#include "platform/render/SkinProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/graphics/SkinPattern.h"
#include "platform/render/GlProgram.h"

namespace tu::render {

namespace {

// The normal goes through the instance matrix as it is, which holds for rotation and uniform
// scale. The angle travels as cos and sin because those interpolate smoothly across a triangle,
// where an angle would run back through the whole turn at its jump from 1 to 0. A vertex on the
// axis has no direction to normalise and takes (1, 0).
const char* const kSkinVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aI0;
layout(location = 3) in vec4 aI1;
layout(location = 4) in vec4 aI2;
layout(location = 5) in vec4 aI3;
layout(location = 6) in vec3 aSurface;  // metres along, cos and sin around
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform int uCoords;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vSurface;
void main() {
    mat4 inst = mat4(aI0, aI1, aI2, aI3);
    vec4 world = uModel * (inst * vec4(aPos, 1.0));
    vNormal = normalize(uNormalMat * (mat3(inst) * aNormal));
    vWorld = world.xyz;
    // Meshes (sticks) stand along their own +Y: height and the angle round that axis.
    vec2 radial = length(aPos.xz) > 1e-5 ? normalize(aPos.xz) : vec2(1.0, 0.0);
    // Rings (a rope end's collar) hand their own position on: the fragment finds its place on them.
    vSurface = uCoords == 0 ? aSurface : uCoords == 2 ? aPos : vec3(aPos.y, radial.x, radial.y);
    gl_Position = uViewProj * world;
})";

// uCoords is declared highp because fragment integers default to mediump and vertex ones to highp,
// and a uniform shared by both stages must agree in precision to link. The body sums light in
// linear space; a peak above 1 is scaled back to 1 and then pulled towards white, so (1.8, 0.9,
// 0.45) becomes (1, 0.5, 0.25) and, with a pull of 0.2, ends as (1, 0.6, 0.4).
const char* const kSkinFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec3 vSurface;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec2 uSpecular;       // strength, power
uniform int uPattern;
uniform vec3 uPatternParams;  // repeats, twist, width
uniform vec4 uPatternColor;   // second colour, strength in alpha
uniform float uMetallic;
uniform float uGlow;
uniform int uAidMark;  // 0 none, else one of the nine marks of the colour-blind aid
uniform vec3 uAidInk;
uniform highp int uCoords;  // as the vertex stage has it
uniform vec2 uRing;  // a ring's centre-line radius in its mesh's units, metres per unit
out vec4 oColor;
)";

// Every pattern gives a mask m (0 base colour .. 1 second colour) and a relief r that darkens the
// grooves between strands, both anti-aliased by their own screen-space rate of change.
const char* const kSkinFragmentBody = R"(
const float TAU = 6.2831853;
float Band(float x, float width) {
    // 1 on the first `width` of every repeat of x, soft over one pixel's worth at its edges.
    float w = clamp(fwidth(x), 1e-4, 0.25);
    float d = abs(fract(x - width * 0.5 + 0.5) - 0.5);
    return 1.0 - smoothstep(width * 0.5 - w, width * 0.5 + w, d);
}
// Metres along, cos and sin round the tube. A ring lying in X-Z round +Y is a tube bent round its
// centre line: along it by the angle round +Y, rounded to whole repeats of the aid's marks, with the
// seam at +Z, the side the play camera (on -Z) does not see; round its tube in the plane of its
// radius and +Y.
vec3 Surface() {
    if (uCoords != 2) return vSurface;
    float r = length(vSurface.xz);
    float turns = atan(-vSurface.x, -vSurface.z) / TAU + 0.5;
    float repeats = max(1.0, floor(TAU * uRing.x * uRing.y * 7.0 + 0.5));
    vec2 tube = normalize(vec2(r - uRing.x, vSurface.y) + vec2(1e-6, 0.0));
    return vec3(turns * repeats / 7.0, tube.y, tube.x);
}
void Pattern(vec3 surface, out float m, out float r) {
    float around = atan(surface.z, surface.y) / TAU + 0.5;  // 0..1 round the rope
    float u = surface.x * uPatternParams.x;
    float twist = uPatternParams.y;
    float width = uPatternParams.z;
    m = 0.0;
    r = 0.0;
    if (uPattern == 1) {  // stripes: helices at `twist` turns per repeat
        m = Band(u + around * twist, width);
    } else if (uPattern == 2) {  // bands round the rope
        m = Band(u, width);
    } else if (uPattern == 3) {  // braid: two strand sets crossing, over and under in turn
        float f1 = fract(u + around * 2.0 * max(twist, 0.5));
        float f2 = fract(u - around * 2.0 * max(twist, 0.5));
        float over = mod(floor(u * 2.0) + floor(around * 4.0), 2.0);
        float d = mix(abs(f1 - 0.5), abs(f2 - 0.5), over) * 2.0;
        r = smoothstep(0.55, 1.0, d);
        m = over;
    } else if (uPattern == 4) {  // twisted strands: three helices with grooves between them
        float f = fract(u + around * 3.0 * max(twist, 0.3));
        float d = abs(f - 0.5) * 2.0;
        r = smoothstep(1.0 - width, 1.0, d);
        m = r;
    } else if (uPattern == 5) {  // polka dots on a staggered grid
        vec2 g = vec2(u, around * 6.0);
        g.y += 0.5 * mod(floor(g.x), 2.0);
        vec2 c = fract(g) - 0.5;
        float dist = length(c);
        float w = max(fwidth(dist), 1e-4);
        m = 1.0 - smoothstep(width * 0.5 - w, width * 0.5 + w, dist);
    } else if (uPattern == 6) {  // wood grain: long wavy streaks
        float wave = around * 11.0 + sin(u * TAU * 0.7 + around * 5.0) * 0.9 + sin(u * TAU * 2.3) * 0.15;
        float g = 0.5 + 0.5 * sin(wave * TAU * 0.5);
        m = smoothstep(1.0 - width, 1.0, g);
    }
}
// The aid's marks: nine shapes that differ in outline, not only in spacing, so each reads on a rope
// a few pixels wide. `s` runs along the rope in metres, `a` round it (0..1).
float AidMark(float s, float a) {
    float u = s * 7.0;  // one repeat every 14 cm: two or three on the shortest visible stretch
    if (uAidMark == 1) return Band(u + a * 1.5, 0.4);                                     // helix
    if (uAidMark == 2) return Band(u, 0.38);                                                // rings
    if (uAidMark == 3) {                                                                   // dots
        vec2 g = vec2(u, a * 4.0);
        g.y += 0.5 * mod(floor(g.x), 2.0);
        float d = length((fract(g) - 0.5) * vec2(1.0, 0.9));
        float w = max(fwidth(d), 1e-4);
        return 1.0 - smoothstep(0.3 - w, 0.3 + w, d);
    }
    if (uAidMark == 4) return Band(u + abs(fract(a * 2.0) - 0.5) * 1.4, 0.38);             // chevrons
    if (uAidMark == 5) return Band(a * 3.0, 0.4) * Band(u * 1.6, 0.55);                   // dashes
    if (uAidMark == 6) return mod(floor(u * 2.0) + floor(a * 4.0), 2.0);                   // checks
    if (uAidMark == 7) return max(Band(u * 0.8, 0.15), Band(u * 0.8 + 0.25, 0.15));        // paired rings
    if (uAidMark == 8) {                                                                   // zigzag
        float tri = abs(fract(u * 1.2) - 0.5) * 2.0;
        return Band(a * 2.0 - tri * 0.45, 0.3);
    }
    if (uAidMark == 9) return Band(u * 0.45, 0.4) * Band(a * 2.0, 0.6);                    // blocks
    return 0.0;
}
void main() {
    float m, relief;
    vec3 surface = Surface();
    Pattern(surface, m, relief);
    vec3 base = mix(uColor.rgb, uPatternColor.rgb, m * uPatternColor.a);
    float ink = 0.0;
    if (uAidMark > 0) {
        float around = atan(surface.z, surface.y) / TAU + 0.5;
        ink = AidMark(surface.x, around) * 0.92;
        base = mix(base, uAidInk, ink);
    }
    base *= 1.0 - 0.45 * relief;
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    float diffuse = clamp((dot(n, uLightDir) + 0.35) / 1.35, 0.0, 1.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 h = normalize(uLightDir + v);
    float spec = pow(max(dot(n, h), 0.0), uSpecular.y) * uSpecular.x * (1.0 - 0.6 * relief);
    float nv = max(dot(n, v), 0.0);
    float rim = pow(1.0 - nv, 3.0) * 0.10;
    // Metal: little diffuse light, a highlight and a reflection of sky and ground in its own colour.
    vec3 refl = reflect(-v, n);
    // Metal mirrors its surroundings: a dark ground, a sky, and a broad bright streak where it
    // reflects the key light; the contrast between streak and body is what reads as polished.
    float up = smoothstep(-0.2, 0.6, refl.y);
    vec3 env = mix(uGroundAmbient * 0.8, uSkyAmbient * 1.8, up);
    float streak = pow(max(dot(refl, uLightDir), 0.0), 6.0);
    float fresnel = mix(0.04, 1.0, pow(1.0 - nv, 5.0));
    vec3 plastic = base * (ambient + uLightColor * diffuse) + uLightColor * spec + uSkyAmbient * rim;
    vec3 metal = base * (ambient * 0.15 + env * 0.6 + uLightColor * streak * 2.2) + uLightColor * spec * 2.0 +
                 env * fresnel * 0.5;
    // The rope's own light stays off the aid's ink: added over a dark mark it washes the mark into the
    // rope's colour (the night floors light their ropes most).
    vec3 c = mix(plastic, metal, uMetallic) + uEmission * (1.0 - ink) + base * uGlow;
    float peak = max(max(c.r, c.g), c.b);
    if (peak > 1.0) c = mix(c / peak, vec3(1.0), clamp((peak - 1.0) * 0.25, 0.0, 0.35));
    oColor = vec4(LinearToSrgb(c), uColor.a);
})";

}  // namespace

// Asks whether a key is present, whatever its value, so a material that stores pattern 0 still
// goes through this program and comes out unpatterned. Pattern colour, scale, twist, width and aid
// ink do not count by themselves, as they change nothing without a pattern or mark.
bool NeedsSkinShader(const Material& m) {
    return m.HasFloat(skin::kPattern) || m.HasFloat(skin::kMetallic) || m.HasFloat(skin::kGloss) ||
           m.HasFloat(skin::kGlow) || m.HasFloat(skin::kAidMark);
}

SkinProgram::~SkinProgram() {
    if (mProgram) glDeleteProgram(mProgram);
}

bool SkinProgram::Init() {
    // The order matters: GLSL wants a function declared before it is called, and main in the body
    // calls LinearToSrgb.
    std::string fragment = std::string(kSkinFragmentHead) + kSrgbGlsl + kSkinFragmentBody;
    mProgram = BuildProgram(kSkinVertex, fragment.c_str(), "skin");
    if (!mProgram) return false;
    // Locations are fixed once the program is linked, so one lookup is enough. A uniform the GLSL
    // compiler drops as unused gives -1, which glUniform calls ignore, so the setters need no
    // checks.
    auto at = [this](const char* name) { return glGetUniformLocation(mProgram, name); };
    mModel = at("uModel");
    mNormalMat = at("uNormalMat");
    mViewProj = at("uViewProj");
    mColor = at("uColor");
    mEmission = at("uEmission");
    mLightDir = at("uLightDir");
    mLightColor = at("uLightColor");
    mSky = at("uSkyAmbient");
    mGround = at("uGroundAmbient");
    mCameraPos = at("uCameraPos");
    mSpecular = at("uSpecular");
    mPattern = at("uPattern");
    mPatternParams = at("uPatternParams");
    mPatternColor = at("uPatternColor");
    mMetallic = at("uMetallic");
    mGlow = at("uGlow");
    mCoords = at("uCoords");
    mRing = at("uRing");
    mAidMark = at("uAidMark");
    mAidInk = at("uAidInk");
    return true;
}

// Binds the program first because glUniform writes to whichever program is in use. After a failed
// Init it does nothing.
void SkinProgram::SetFrame(const glm::mat4& viewProj, glm::vec3 lightDir, glm::vec3 lightColor,
                           glm::vec3 skyAmbient, glm::vec3 groundAmbient, glm::vec3 cameraPos) {
    if (!mProgram) return;
    glUseProgram(mProgram);
    glUniformMatrix4fv(mViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    // Expected at unit length and pointing towards the light, as the shader takes plain dot
    // products with it. Diffuse light wraps past the edge: a surface edge-on to the light still
    // gets 0.35 / 1.35, about 0.26.
    glUniform3fv(mLightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(mLightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(mSky, 1, glm::value_ptr(skyAmbient));
    glUniform3fv(mGround, 1, glm::value_ptr(groundAmbient));
    glUniform3fv(mCameraPos, 1, glm::value_ptr(cameraPos));
}

// Writes the full set of per-draw uniforms, with defaults for knobs the material lacks, so nothing
// of the previous draw's skin leaks into this one. Expects a program built by Init.
void SkinProgram::SetDraw(const glm::mat4& model, const Material& m, Coords coords,
                          glm::vec2 fallbackSpecular, float ringRadius) {
    glUseProgram(mProgram);
    glUniformMatrix4fv(mModel, 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals at right angles to a surface stretched unevenly: a scale
    // of (2, 1, 1) becomes (0.5, 1, 1) for normals. The vertex shader restores their length. No
    // axis may be scaled to zero, as the matrix would have no inverse.
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix3fv(mNormalMat, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4fv(mColor, 1, glm::value_ptr(m.color));
    glm::vec4 e = m.GetColor("_EmissionColor");
    glUniform3f(mEmission, e.r, e.g, e.b);
    glm::vec2 specular = fallbackSpecular;
    if (m.HasFloat(skin::kGloss)) {
        // Gloss tightens and brightens the highlight together, as a smoother surface does.
        float g = std::clamp(m.GetFloat(skin::kGloss), 0.0f, 1.0f);
        // Gloss 0 gives strength 0.05 and power 8, gloss 0.5 gives 0.475 and 46, gloss 1 gives 0.9
        // and 160. Squaring g holds the power back in the lower half, where highlights stay broad.
        specular = {0.05f + 0.85f * g, 8.0f + 152.0f * g * g};
    }
    glUniform2f(mSpecular, specular.x, specular.y);
    // Truncated to a whole number that picks a branch in Pattern(): 1 to 6 are patterns, and other
    // values leave mask and relief at 0, which shows the plain base colour.
    glUniform1i(mPattern, int(m.GetFloat(skin::kPattern, 0.0f)));
    glUniform1i(mAidMark, int(m.GetFloat(skin::kAidMark, 0.0f)));
    glUniform3fv(mAidInk, 1, glm::value_ptr(glm::vec3(m.GetColor(skin::kAidInk, glm::vec4(1.0f)))));
    // The default of 8 repeats per metre makes a repeat 12.5 cm long, and width 0.5 colours half
    // of it. Twist acts on stripes, braid and strands; the last two have a floor of 0.5 and 0.3,
    // so they still wind at twist 0. The braid ignores width.
    glUniform3f(mPatternParams, m.GetFloat(skin::kPatternScale, 8.0f), m.GetFloat(skin::kPatternTwist, 0.0f),
                m.GetFloat(skin::kPatternWidth, 0.5f));
    // Alpha 0 by default, so a pattern without a second colour leaves the base colour alone; the
    // grooves of braid and strands still darken it, as relief does not pass through this alpha.
    glm::vec4 pc = m.GetColor(skin::kPatternColor, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    glUniform4fv(mPatternColor, 1, glm::value_ptr(pc));
    glUniform1f(mMetallic, std::clamp(m.GetFloat(skin::kMetallic), 0.0f, 1.0f));
    glUniform1f(mGlow, std::clamp(m.GetFloat(skin::kGlow), 0.0f, 1.0f));
    // The shaders compare against the bare numbers 0 and 2, so the enum's values and the GLSL must
    // change together.
    glUniform1i(mCoords, int(coords));
    // The length of the model's X axis converts mesh units to metres, which presumes equal scale
    // in X and Z. With radius 0.5 and scale 0.2 the ring is 0.628 m round; at 7 marks a metre that
    // is 4.4, rounded to 4 whole repeats, so the marks meet at the seam. Less than one is raised
    // to one.
    glUniform2f(mRing, ringRadius, glm::length(glm::vec3(model[0])));
}

}  // namespace tu::render
