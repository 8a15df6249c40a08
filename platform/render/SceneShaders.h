#pragma once
// The GLSL of the 3D pass. Fragment shaders come in a head and a body so the shared sRGB encoder
// (kSrgbGlsl) can sit between them.
namespace tu::render::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragmentHead;
extern const char* const kLitFragmentBody;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kShadowResolveFragment;
extern const char* const kBackgroundVertex;
extern const char* const kBackgroundFragmentHead;
extern const char* const kBackgroundFragmentBody;
extern const char* const kFloorVertex;
extern const char* const kFloorFragmentHead;
extern const char* const kFloorFragmentBody;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragmentHead;
extern const char* const kBillboardFragmentBody;

}  // namespace tu::render::shaders
