/*
 * Draws an animated picture over the viewport from a single triangle and a fragment shader, with
 * no vertex data. Init must succeed with a GL context current before Draw shows the shapes; until
 * then Draw just clears. The object owns its program and vertex array and deletes them in the
 * destructor, which therefore needs that context too.
 */
#include "platform/render/TestPattern.h"

#include <epoxy/gl.h>

#include "platform/render/GlProgram.h"

namespace tu {

namespace {
// Vertices 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), so clip positions (-1, -1), (3, -1) and
// (-1, 3): one triangle that overlaps the whole screen, with uv running 0..1 over the visible
// part.
const char* kVertex = R"(#version 300 es
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// A rounded panel with a soft drop shadow and a rope-coloured ring turning inside it.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 uv;
uniform float time;
uniform vec2 size;
out vec4 color;
float box(vec2 p, vec2 b, float r) { vec2 q = abs(p) - b + r; return length(max(q, 0.0)) - r; }
void main() {
    vec2 p = (uv - 0.5) * size;
    vec3 bg = mix(vec3(0.36, 0.62, 0.86), vec3(0.20, 0.36, 0.66), uv.y);
    float shadow = smoothstep(30.0, 0.0, box(p + vec2(0.0, 12.0), size * vec2(0.32, 0.2), 40.0));
    vec3 c = mix(bg, bg * 0.6, shadow * 0.5);
    float panel = box(p, size * vec2(0.32, 0.2), 40.0);
    c = mix(c, vec3(0.98, 0.96, 0.92), smoothstep(1.5, -1.5, panel));
    float a = atan(p.y, p.x) + time;
    float ring = abs(length(p) - size.x * 0.18) - size.x * 0.025;
    vec3 rope = 0.5 + 0.5 * cos(a + vec3(0.0, 2.1, 4.2));
    c = mix(c, rope, smoothstep(1.5, -1.5, ring));
    color = vec4(c, 1.0);
})";

}  // namespace

TestPattern::~TestPattern() {
    if (mProgram) glDeleteProgram(mProgram);
    if (mVao) glDeleteVertexArrays(1, &mVao);
}

bool TestPattern::Init() {
    mProgram = render::BuildProgram(kVertex, kFragment, "test pattern");
    if (!mProgram) return false;
    mTimeLoc = glGetUniformLocation(mProgram, "time");
    mSizeLoc = glGetUniformLocation(mProgram, "size");
    // Holds no attributes, since positions come from gl_VertexID; binding it keeps attribute state
    // of other drawing out of this draw.
    glGenVertexArrays(1, &mVao);
    return true;
}

void TestPattern::Draw(int width, int height, float seconds) {
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.36f, 0.66f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!mProgram) return;
    glUseProgram(mProgram);
    glUniform1f(mTimeLoc, seconds);
    glUniform2f(mSizeLoc, float(width), float(height));
    glBindVertexArray(mVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace tu
