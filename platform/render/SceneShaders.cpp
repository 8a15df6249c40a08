/*
 * Holds the GLSL ES 3.00 text of the forward pass as strings ready to be joined and compiled. Each
 * body calls LinearToSrgb without defining it, so the encoder's text goes between head and body,
 * and the head comes first because #version must open a shader. Attribute locations are fixed
 * here, so vertex layouts have to match them. Shadow, floor and billboard vertices arrive in world
 * space; the lit shader alone applies model and instance matrices.
 */
#include "platform/render/SceneShaders.h"

namespace tu::render::shaders {

// The instance matrix acts before uModel. Its normals go through mat3(inst) without an inverse
// transpose, so an instance may rotate or scale evenly but not stretch. Clip position is computed
// first because the outline needs its w: at w 10, 1000 pixels high and uProjScale 2, a 3 pixel
// outline moves the vertex 2*3*10/(1000*2) = 0.03 world units.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aI0;
layout(location = 3) in vec4 aI1;
layout(location = 4) in vec4 aI2;
layout(location = 5) in vec4 aI3;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform float uOutlinePx;
uniform vec2 uViewportPx;
uniform float uProjScale;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    mat4 inst = mat4(aI0, aI1, aI2, aI3);
    vec4 world = uModel * (inst * vec4(aPos, 1.0));
    vec3 n = normalize(uNormalMat * (mat3(inst) * aNormal));
    vec4 clip = uViewProj * world;
    if (uOutlinePx > 0.0) {
        // Inverted hull: a shell grown along the normals by a constant number of pixels (the world
        // size of a pixel grows with clip w), drawn with its front faces culled, so only the rim of
        // its back faces shows round the silhouette.
        world.xyz += n * (2.0 * uOutlinePx * clip.w / (uViewportPx.y * uProjScale));
        clip = uViewProj * world;
    }
    vWorld = world.xyz;
    vNormal = n;
    gl_Position = clip;
})";

const char* const kLitFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec2 uSpecular;
uniform int uMode;
out vec4 oColor;
)";

// A uMode other than 0 skips lighting and writes uColor flat. uLightDir points towards the light
// and must be unit length, since it is not normalised here. A surface edge-on to the light still
// gets 0.35/1.35, about 0.26, and diffuse reaches zero at a dot of -0.35. A peak of 2 is scaled
// back to 1, then mixed 25% towards white; the mix stops at 35%.
const char* const kLitFragmentBody = R"(
void main() {
    vec3 c = uColor.rgb;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPos - vWorld);
        // Half-Lambert wrap keeps the side away from the light soft instead of black.
        float diffuse = clamp((dot(n, uLightDir) + 0.35) / 1.35, 0.0, 1.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        vec3 h = normalize(uLightDir + v);
        float spec = pow(max(dot(n, h), 0.0), uSpecular.y) * uSpecular.x;
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.10;
        c = uColor.rgb * (ambient + uLightColor * diffuse) + uLightColor * spec + uSkyAmbient * rim + uEmission;
        // Keep saturated colours saturated when light and emission push them past white.
        float m = max(max(c.r, c.g), c.b);
        if (m > 1.0) c = mix(c / m, vec3(1.0), clamp((m - 1.0) * 0.25, 0.0, 0.35));
    }
    oColor = vec4(LinearToSrgb(c), uColor.a);
})";

const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aShape;  // across (-1..1), along (-1..1), strength
uniform mat4 uViewProj;
out vec3 vShape;
void main() {
    vShape = aShape;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// Strength fades from the full aShape.z at the centre to half at radius 0.5 and nothing at 1, so a
// quad's corners add no shadow. The result matters as alpha coverage; the colour stays black.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
in vec3 vShape;
out vec4 oColor;
void main() {
    float r = length(vShape.xy);
    float a = vShape.z * (1.0 - smoothstep(0.0, 1.0, r));
    oColor = vec4(0.0, 0.0, 0.0, a);
})";

// Lays the shadow colour over the frame by the coverage the blobs left in destination alpha.
const char* const kShadowResolveFragment = R"(#version 300 es
precision mediump float;
uniform vec3 uShadowColor;
out vec4 oColor;
void main() { oColor = vec4(uShadowColor, 1.0); })";

// Needs no vertex buffer: a draw of three vertices gives p = (0,0), (2,0), (0,2), one triangle
// from clip (-1,-1) to (3,-1) and (-1,3) that covers the screen. Depth lands on the far plane, so
// a strict less-than test against depth cleared to 1 would reject it.
const char* const kBackgroundVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
})";

const char* const kBackgroundFragmentHead = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 oColor;
)";

const char* const kBackgroundFragmentBody = R"(
void main() {
    // A screen-space gradient, brightest a little below the middle where the puzzle sits, and a
    // faint vignette that draws the eye inward.
    float t = smoothstep(0.0, 1.0, vUv.y);
    vec3 c = mix(uBottom, uTop, t);
    vec2 d = vUv - vec2(0.5, 0.45);
    c *= 1.0 - 0.18 * dot(d, d);
    oColor = vec4(LinearToSrgb(c), 1.0);
})";

const char* const kFloorVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aAlpha;
uniform mat4 uViewProj;
out float vAlpha;
out vec3 vWorld;
void main() {
    vAlpha = aAlpha;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* const kFloorFragmentHead = R"(#version 300 es
precision highp float;
in float vAlpha;
in vec3 vWorld;
uniform vec3 uColor;
out vec4 oColor;
)";

// The floor is unlit; a vertex alpha of 0.25 comes out as about 0.16, while 0 and 1 stay put.
const char* const kFloorFragmentBody = R"(
void main() {
    // Alpha eases out so the disc has no visible rim against the sky.
    float a = vAlpha * vAlpha * (3.0 - 2.0 * vAlpha);
    oColor = vec4(LinearToSrgb(uColor), a);
})";

const char* const kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aCorner;  // corner (-1..1, -1..1), shape
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* const kBillboardFragmentHead = R"(#version 300 es
precision mediump float;
in vec3 vCorner;
in vec4 vColor;
out vec4 oColor;
)";

// The shape tests sit halfway between 0, 1 and 2, so small interpolation errors cannot switch
// shape. r2 is the squared radius: the disc is solid out to radius 0.5 and gone at 1, and the
// spark is down to about 0.03 there.
const char* const kBillboardFragmentBody = R"(
void main() {
    float r2 = dot(vCorner.xy, vCorner.xy);
    float a;
    if (vCorner.z < 0.5) a = 1.0 - smoothstep(0.25, 1.0, r2);          // soft disc
    else if (vCorner.z < 1.5) a = 1.0;                                  // flake
    else a = exp(-r2 * 3.5);                                            // spark
    oColor = vec4(LinearToSrgb(vColor.rgb), vColor.a * a);
})";

}  // namespace tu::render::shaders
