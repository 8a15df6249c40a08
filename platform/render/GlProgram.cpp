/*
 * Builds a linked GL program from two GLSL sources, reporting failure as 0 and a log line.
 * BuildProgram() runs both stages through Compile(), links them and releases the shader objects on
 * success and failure alike, so the caller is left owning just the returned program. A GL context
 * must be current.
 */
#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include "platform/log/Log.h"

namespace tu::render {

const char* const kSrgbGlsl = R"(
vec3 LinearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
)";

namespace {

GLuint Compile(GLenum type, const char* src, const char* label) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Render: the ", label, type == GL_VERTEX_SHADER ? " vertex" : " fragment",
                   " shader does not compile: ", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned BuildProgram(const char* vs, const char* fs, const char* label) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, label), f = Compile(GL_FRAGMENT_SHADER, fs, label);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program is deleted, so
    // linking results stay intact.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("Render: the ", label, " program does not link: ", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace tu::render
