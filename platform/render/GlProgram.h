#pragma once
// Shader programs from source, with a log line (never an exception) when the driver refuses one.
namespace tu::render {

// 0 when either stage does not compile or the program does not link.
unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label);

// The linear-to-sRGB conversion every pass ends with, as GLSL source to paste into fragment shaders:
// the default framebuffer of a GLES context is not sRGB, so we encode by hand.
extern const char* const kSrgbGlsl;

}  // namespace tu::render
