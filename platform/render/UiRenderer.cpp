/*
 * Turns a flat list of UI items into triangles and draws them with one shader, in list order, so
 * later items cover earlier ones. Each vertex carries its shape kind and parameters, which lets
 * panels, icons and text share a vertex buffer and often a draw call. The image and text steps
 * append to shared vertex and batch lists; a new batch starts where the clip rectangle or the
 * picture texture changes. Wrapped lines and uploaded pictures are cached between frames and
 * dropped after a period without use. Initialisation must succeed first, with a GL context
 * current; without a program, drawing returns at once.
 */
#include "platform/render/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string_view>
#include <unordered_map>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/render/GlProgram.h"
#include "platform/render/SpriteTable.h"
#include "platform/render/TextAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawItem.h"

namespace tu::render {

namespace {

// Maps letterbox pixels with y down to clip space: on an 800 by 600 screen (0, 0) becomes (-1, 1)
// and (800, 600) becomes (1, -1).
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aTex;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vTex;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vTex = aTex;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
})";

// Shapes are signed distances in the widget's own pixels, so edges stay one pixel soft at any size.
const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;  // kind, corner radius px, width px, height px
in vec4 vTex;    // atlas rectangle, or shape parameters
uniform sampler2D uText;
uniform sampler2D uIcon;
uniform sampler2D uPicture;
out vec4 oColor;
float Box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int kind = int(vShape.x + 0.5);
    vec2 size = vShape.zw;
    vec2 b = 0.5 * size;
    vec2 p = (vUv - 0.5) * size;
    float aa = max(0.75 * length(fwidth(p)), 0.35);
    vec4 c = vColor;
    float a = 1.0;
    vec2 atlas = mix(vTex.xy, vTex.zw, vec2(vUv.x, 1.0 - vUv.y));
    if (kind == 1) {
        float r = min(vShape.y, min(b.x, b.y));
        a = clamp(0.5 - Box(p, b, r) / aa, 0.0, 1.0);
        float lip = vTex.y;
        if (lip > 0.0) {
            // The face sits on a darker lip along the bottom edge, with a faint sheen near the top.
            vec2 lift = vec2(0.0, 0.5 * lip);
            float face = clamp(0.5 - Box(p - lift, b - lift, r) / aa, 0.0, 1.0);
            vec3 faceColor = c.rgb * (1.0 + 0.10 * smoothstep(0.35, 1.0, vUv.y));
            c.rgb = mix(c.rgb * 0.70, faceColor, face);
        }
    } else if (kind == 2) {
        float d = (length(p / b) - 1.0) * min(b.x, b.y);
        a = clamp(0.5 - d / aa, 0.0, 1.0);
    } else if (kind == 3) {
        float R = min(b.x, b.y);
        float t = R * vTex.x;
        float d = abs(length(p) - (R - 0.5 * t)) - 0.5 * t;
        a = clamp(0.5 - d / aa, 0.0, 1.0);
    } else if (kind == 4) {
        vec4 t = texture(uIcon, atlas);  // premultiplied
        oColor = vec4(t.rgb * c.rgb, t.a) * c.a;
        return;
    } else if (kind == 5) {
        a = texture(uText, atlas).r;
    } else if (kind == 6) {
        float blur = vTex.x;
        float r = min(vShape.y, min(b.x, b.y) - blur);
        float d = Box(p, b - blur, max(r, 0.0));
        a = 1.0 - smoothstep(-blur, blur, d);
        a *= a;
    } else if (kind == 7) {
        float r = length(p / b);
        a = exp(-r * r * 3.0) * (1.0 - smoothstep(0.85, 1.0, r));
    } else if (kind == 8) {
        // An image's own pixels (straight alpha, top row first) inside the sprite's rounded rectangle.
        float r = min(vShape.y, min(b.x, b.y));
        a = clamp(0.5 - Box(p, b, r) / aa, 0.0, 1.0);
        c *= texture(uPicture, vec2(vUv.x, 1.0 - vUv.y));
    }
    oColor = vec4(c.rgb * c.a * a, c.a * a);
})";

// These numbers are repeated as literals in the fragment shader, so both must change together. The
// kind travels as a float in shape.x. kRect matches no branch there and keeps full coverage,
// without softened edges.
enum Kind {
    kRect = 0,
    kRounded = 1,
    kCircle = 2,
    kRing = 3,
    kIcon = 4,
    kText = 5,
    kShadow = 6,
    kGlow = 7,
    kPicture = 8
};

// Init gives GL the byte offsets of these fields as literals (0, 8, 16, 32, 48); adding or
// reordering a field means changing them too.
struct UiVertex {
    // Pixels from the top-left corner of the letterbox, y down.
    glm::vec2 pos;
    // Position within the shape, (0, 0) bottom-left, not an atlas coordinate; the shader combines
    // it with tex to find the texel.
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 shape;
    // The atlas rectangle for icons and text. Otherwise parameters: y is the lip height in pixels
    // of a rounded rectangle, x the ring thickness as a share of the radius, or x the shadow blur
    // in pixels.
    glm::vec4 tex;
};

// A run of consecutive vertices drawn by one call. Batches are drawn in the order they were made,
// which keeps the paint order.
struct Batch {
    size_t first, count;
    bool clipped;
    UiRect clip;
    GLuint picture = 0;  // the texture of the image pixels in it, if any
};

// The texture of one ImagePixels, uploaded again only when its version moves on.
struct PictureTexture {
    // Weak, so the cache does not keep an image alive, and PictureFor can tell a new image from a
    // freed one that had the same address.
    std::weak_ptr<const ImagePixels> owner;
    GLuint texture = 0;
    uint64_t version = 0;
    // Size of the storage allocated on the GPU; a different image size makes PictureFor allocate
    // again.
    int width = 0, height = 0;
    // The frame of last use, read by the sweep in DrawItems.
    uint64_t frame = 0;
};

// The widget rectangle as the draw item gives it: corner 0 bottom-left, 1 top-left, 2 top-right,
// 3 bottom-right, in screen pixels with y down.
struct Quad {
    std::array<glm::vec2, 4> c;
    glm::vec2 At(glm::vec2 unit) const {  // bilinear, unit (0, 0) bottom-left
        return glm::mix(glm::mix(c[0], c[3], unit.x), glm::mix(c[1], c[2], unit.x), unit.y);
    }
    // Measured along the bottom and left edges, so a rotated widget still gives its own size
    // rather than that of its screen bounds.
    float width() const { return glm::length(c[3] - c[0]); }
    float height() const { return glm::length(c[1] - c[0]); }
    // The centred sub-rectangle of `aspect` (width / height) that fits inside.
    Quad Fit(float aspect) const {
        float w = width(), h = height();
        // Keeps the divisions below away from zero; the negated test also catches a NaN aspect.
        if (w <= 0 || h <= 0 || !(aspect > 0)) return *this;
        glm::vec2 lo(0), hi(1);
        if (w / h > aspect) {
            // The box is too wide, so the sides come in. A 200 by 100 box with aspect 1 gives k =
            // 0.5 and x from 0.25 to 0.75, a centred 100 by 100 square.
            float k = aspect * h / w;
            lo.x = 0.5f - 0.5f * k, hi.x = 0.5f + 0.5f * k;
        } else {
            float k = w / (aspect * h);
            lo.y = 0.5f - 0.5f * k, hi.y = 0.5f + 0.5f * k;
        }
        return Quad{{At(lo), At({lo.x, hi.y}), At(hi), At({hi.x, lo.y})}};
    }
    // Moves each edge outward by its own number of pixels along the widget's axes, so a rotated
    // quad stays rotated. A negative amount pulls that edge in.
    Quad Grow(float left, float top, float right, float bottom) const {
        glm::vec2 ux = c[3] - c[0], uy = c[0] - c[1];  // right, down
        float w = glm::length(ux), h = glm::length(uy);
        // An edge of zero length has no direction, so the screen axis stands in for it.
        ux = w > 0 ? ux / w : glm::vec2(1, 0);
        uy = h > 0 ? uy / h : glm::vec2(0, 1);
        return Quad{{c[0] - ux * left + uy * bottom, c[1] - ux * left - uy * top,
                     c[2] + ux * right - uy * top, c[3] + ux * right + uy * bottom}};
    }
};

struct LineLayout {
    std::string text;
    // Pixels, as measured in the style the layout was made for.
    int width;
    bool splitsWord = false;  // ends inside a word of a script that puts spaces between words
};

struct CachedLayout {
    std::vector<LineLayout> lines;
    uint64_t frame = 0;
};

}  // namespace

// Holds the GL objects, the caches that outlive a frame, and the vertex and batch lists that
// DrawItems clears and refills.
struct UiRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint screenLoc = -1, textLoc = -1, iconLoc = -1, pictureLoc = -1;
    TextAtlas atlas;
    std::vector<UiVertex> verts;
    std::vector<Batch> batches;
    // Scratch space for Image, kept here so its memory is reused from one image to the next.
    std::vector<glm::vec2> poly;
    std::vector<UiDrawItem> items;
    // Keyed by size, style, wrap width and text. Text keeps a pointer to an entry's lines while it
    // adds further entries, which an unordered_map allows: inserting does not move existing
    // elements.
    std::unordered_map<std::string, CachedLayout> layouts;
    // Keyed by address, which can be reused after an image is freed; PictureFor checks the owner
    // for that reason.
    std::unordered_map<const ImagePixels*, PictureTexture> pictures;
    uint64_t frame = 0;
    // The clip given to the last SetClip, which UsePicture copies when it has to split a batch.
    bool curClipped = false;
    UiRect curClip;

    // Deleting GL objects needs their context to be current, so the renderer has to go before the
    // context does.
    ~Impl() {
        if (program) glDeleteProgram(program);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        for (auto& [key, p] : pictures) glDeleteTextures(1, &p.texture);
    }

    // Has to run before anything is pushed, since Push and UsePicture work on the last batch. The
    // test for an empty list makes the first item of a frame open a batch even when its clip
    // equals the last one of the previous frame.
    void SetClip(bool clipped, const UiRect& clip) {
        if (batches.empty() || clipped != curClipped || (clipped && !(clip == curClip))) {
            // Nothing was drawn under the previous clip, so its batch is dropped.
            if (!batches.empty() && batches.back().count == 0) batches.pop_back();
            batches.push_back({verts.size(), 0, clipped, clip, 0});
            curClipped = clipped;
            curClip = clip;
        }
    }

    // Pixels of different images cannot share a draw call; everything else can.
    void UsePicture(GLuint texture) {
        // A batch without a picture takes this one on, because the shapes already in it do not use
        // the picture sampler. Images A, text, A share one batch; A, B, A need three.
        Batch& b = batches.back();
        if (b.picture == 0 || b.picture == texture)
            b.picture = texture;
        else
            batches.push_back({verts.size(), 0, curClipped, curClip, texture});
    }

    GLuint PictureFor(const std::shared_ptr<const ImagePixels>& pixels, UiStats& stats);

    void Push(const UiVertex& v) {
        verts.push_back(v);
        ++batches.back().count;
    }

    // Two triangles, corners 0 1 2 and 0 2 3. The uv list follows the corner order of Quad,
    // starting bottom-left and going up.
    void QuadShape(const Quad& q, glm::vec4 color, glm::vec4 shape, glm::vec4 tex) {
        const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i : {0, 1, 2, 0, 2, 3}) Push({q.c[size_t(i)], uv[i], color, shape, tex});
    }

    void Image(const UiDrawItem& item, const tu::Image& img, UiStats& stats);
    void Text(const UiDrawItem& item, const tu::Text& text, UiStats& stats);
    const std::vector<LineLayout>& Layout(const tu::Text& t, const TextStyle& st, float width);
};

// Finds or makes the texture for an image and uploads its pixels if the version differs from the
// one last sent. Leaves texture unit 0 active.
GLuint UiRenderer::Impl::PictureFor(const std::shared_ptr<const ImagePixels>& pixels, UiStats& stats) {
    // A first request creates an empty entry here: texture 0 and size 0 by 0, which leads to a
    // full allocation below.
    PictureTexture& t = pictures[pixels.get()];
    if (t.texture && t.owner.lock() != pixels) {  // the address of a freed one, reused
        glDeleteTextures(1, &t.texture);
        t = {};
    }
    // Set before the early return, so that a picture which does not change still counts as used.
    t.frame = frame;
    if (t.texture && t.version == pixels->version) return t.texture;
    // Unit 2 is the one the picture sampler reads; working there leaves the atlas bindings on
    // units 0 and 1 alone.
    glActiveTexture(GL_TEXTURE2);
    if (!t.texture) {
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        // There are no mipmaps, and GL's default minifying filter would treat the texture as
        // incomplete without them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps linear filtering from blending in the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, t.texture);
    }
    // Rows of four-byte pixels are multiples of 4, so they fit this alignment at any width.
    // Setting it guards against a value left by other code.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (t.width != pixels->width || t.height != pixels->height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels->width, pixels->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels->rgba.data());
        t.width = pixels->width;
        t.height = pixels->height;
    } else {
        // Same size as before: the existing storage is overwritten rather than allocated again.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels->width, pixels->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels->rgba.data());
    }
    glActiveTexture(GL_TEXTURE0);
    t.owner = pixels;
    t.version = pixels->version;
    ++stats.pictureUploads;
    return t.texture;
}

// Picks a shape kind and its parameters from the sprite, lets the image's own pixels override
// them, then pushes an optional shadow and the visible polygon. Relies on SetClip having opened a
// batch.
void UiRenderer::Impl::Image(const UiDrawItem& item, const tu::Image& img, UiStats& stats) {
    SpriteLook look = FindSprite(img.sprite);
    Quad q{item.corners};
    const float ppu = item.pixelsPerUnit;
    glm::vec4 tex(0.0f);
    float kind = kRect;
    float radius = 0.0f;
    switch (look.shape) {
        case SpriteLook::Shape::Rect:
            kind = kRect;
            break;
        case SpriteLook::Shape::RoundedRect:
            kind = kRounded;
            // A negative radius means fully round: the huge value is cut down in the shader to
            // half the shorter side.
            radius = look.radius < 0 ? 1e6f : look.radius * ppu;
            // At one pixel per unit a 50 pixel high button gets a lip of 9 (0.18 * 50), and a 100
            // pixel one is capped at 14.
            if (look.lip) tex.y = std::min(14.0f * ppu, 0.18f * q.height());
            break;
        case SpriteLook::Shape::Circle:
            kind = kCircle;
            break;
        case SpriteLook::Shape::Ring:
            kind = kRing;
            tex.x = look.thickness;
            break;
        case SpriteLook::Shape::SoftGlow:
            kind = kGlow;
            break;
        case SpriteLook::Shape::Emoji: {
            AtlasRegion r = atlas.Icon(look.codepoint);
            if (r.ok) {
                kind = kIcon;
                tex = r.uv;
                // Icons keep their proportions whatever the widget's shape.
                q = q.Fit(float(r.size.x) / float(std::max(1, r.size.y)));
            } else {
                // No glyph for this emoji: a disc in the item's colour takes its place.
                kind = kCircle;
            }
            break;
        }
    }
    // Pixels replace the sprite's look, except that a rounded rectangle still lends its corner
    // radius.
    if (img.pixels && img.pixels->valid()) {
        kind = kPicture;
        radius = look.shape == SpriteLook::Shape::RoundedRect ? radius : 0.0f;
        // Starts again from the full widget, since the emoji case may have narrowed the quad.
        q = Quad{item.corners};
        if (img.preserveAspect) q = q.Fit(float(img.pixels->width) / float(img.pixels->height));
        // Must come before this image's vertices are pushed, or they would land in a batch with
        // another texture.
        UsePicture(PictureFor(img.pixels, stats));
    }
    const float w = q.width(), h = q.height();
    if (w <= 0.0f || h <= 0.0f) return;
    img.VisiblePolygon(poly);
    if (poly.size() < 3) return;
    // A partly filled image gets no shadow, as the shadow has the outline of the full shape.
    const bool whole = img.type != tu::Image::Type::Filled || img.fillAmount() >= 1.0f;
    if (look.dropShadow && whole) {
        // A soft shadow a little below, as if the panel floated over the game.
        float blur = 22.0f * ppu, drop = 12.0f * ppu;
        // At one pixel per unit the quad grows by 22 at the sides, 10 at the top and 34 at the
        // bottom: room for the blur, shifted down by 12.
        Quad s = q.Grow(blur, blur - drop, blur, blur + drop);
        // Scaled by the item's alpha, so the shadow fades with its panel. It is pushed first and
        // so lies underneath.
        glm::vec4 sc(0.05f, 0.07f, 0.15f, 0.30f * item.color.a);
        QuadShape(s, sc, {kShadow, radius + blur, s.width(), s.height()}, {blur, 0, 0, 0});
    }
    glm::vec4 shape(kind, radius, w, h);
    // A triangle fan around point 0: four points give 0 1 2 and 0 2 3. Each point serves as both
    // position and uv, so a partial fill cuts the shape off instead of squeezing it.
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        for (size_t k : {size_t(0), i, i + 1}) Push({q.At(poly[k]), poly[k], item.color, shape, tex});
}

namespace {
// Marks that end a phrase stay on the line of the character before them.
bool ClosesPhrase(std::string_view ch) {
    for (std::string_view p :
         {"、", "。", "，", "．", "！", "？", "」", "』", "）", "ー", "!", "?", ".", ",", "”"})
        if (ch == p) return true;
    return false;
}

// Scripts below the CJK blocks put spaces between words, so a break inside one of their words cuts it.
bool SpacedScript(std::string_view ch) {
    // Plain char may be signed, which would make the comparisons with 0xE0 and above fail.
    const auto lead = static_cast<unsigned char>(ch.empty() ? 0 : ch[0]);
    if (lead < 0xE0) return true;  // one- and two-byte characters: Latin, Greek, Cyrillic, Arabic, ...
    // Lead bytes from 0xE3 start at U+3000, which covers kana and ideographs; four-byte characters
    // also end up here.
    if (lead > 0xE2 || ch.size() < 2) return false;
    return lead < 0xE2 || static_cast<unsigned char>(ch[1]) < 0xBA;  // up to U+2E7F
}
}  // namespace

// Breaks the text at newlines, then fills each line greedily with words. The returned reference
// stays good until the entry is erased, which DrawItems does after all items are laid out.
const std::vector<LineLayout>& UiRenderer::Impl::Layout(const tu::Text& t, const TextStyle& st, float width) {
    // Wrapping measures every word through the shaper; the result is kept while the text, its
    // size and the box width stay the same.
    std::string key = std::to_string(st.pixelSize) + (st.bold ? "b" : "") + (st.italic ? "i" : "") + "|" +
                      (t.wrap ? std::to_string(int(width)) : std::string("-")) + "|" + t.text;
    CachedLayout& c = layouts[key];
    c.frame = frame;
    // Text that is not empty yields at least one line, so an entry without lines is a new one.
    if (!c.lines.empty() || t.text.empty()) return c.lines;
    std::string_view all = t.text;
    size_t start = 0;
    // The equality matters: after a final newline start equals the size, and one more round adds
    // the empty last line. "a\n" gives two lines.
    while (start <= all.size()) {
        size_t nl = all.find('\n', start);
        std::string_view para =
            all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!t.wrap) {
            c.lines.push_back({std::string(para), atlas.Measure(para, st)});
        } else {
            std::string line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                std::string_view word =
                    para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                // The whole candidate is measured again, since shaping can make a joined line
                // differ in width from the sum of its words.
                int cw = atlas.Measure(candidate, st);
                if (float(cw) <= width) {
                    line = std::move(candidate);
                } else if (!line.empty() && float(atlas.Measure(word, st)) <= width) {
                    // The word fits on a line of its own, so it starts the next one and the space
                    // before it is dropped. With words of 40 pixels, spaces of 10 and a box of
                    // 100, two words make 90 and the third moves down.
                    c.lines.push_back({line, atlas.Measure(line, st)});
                    line = std::string(word);
                } else {
                    // A word wider than the box (a sentence of Japanese or Chinese has no spaces at all)
                    // breaks between characters, never before closing punctuation.
                    std::string cur = line.empty() ? std::string() : line + " ";
                    for (size_t k = 0; k < word.size();) {
                        size_t len = 1;
                        // Takes in the UTF-8 continuation bytes (10xxxxxx), so a break cannot fall
                        // inside a character. A kana has one lead byte and two of these.
                        while (k + len < word.size() &&
                               (static_cast<unsigned char>(word[k + len]) & 0xC0) == 0x80)
                            ++len;
                        const std::string_view ch = word.substr(k, len);
                        std::string next = cur + std::string(ch);
                        // An empty line accepts its first character even if that alone is wider
                        // than the box; otherwise the retry below would loop forever.
                        if (!cur.empty() && float(atlas.Measure(next, st)) > width && !ClosesPhrase(ch)) {
                            // A break right after a space falls between words, and scripts without
                            // spaces may break anywhere; neither counts as cutting a word.
                            const bool split = cur.back() != ' ' && SpacedScript(ch);
                            while (!cur.empty() && cur.back() == ' ') cur.pop_back();
                            c.lines.push_back({cur, atlas.Measure(cur, st), split});
                            cur.clear();
                            // k has not moved, so the same character is tried again on the fresh
                            // line.
                            continue;
                        }
                        cur = std::move(next);
                        k += len;
                    }
                    // What is left stays open, so the next word can join it.
                    line = std::move(cur);
                }
                if (sp == std::string_view::npos) break;
                i = sp + 1;
            }
            // Also reached with an empty paragraph, so a blank line in the text keeps its height.
            c.lines.push_back({line, atlas.Measure(line, st)});
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return c.lines;
}

// Lays the text out, shrinks it if needed, places the block by its alignment and pushes one quad
// per line, taken from the text atlas.
void UiRenderer::Impl::Text(const UiDrawItem& item, const tu::Text& t, UiStats& stats) {
    if (t.text.empty()) return;
    Quad q{item.corners};
    const float W = q.width(), H = q.height();
    TextStyle st;
    st.pixelSize = int(std::lround(t.fontSize * item.pixelsPerUnit));
    st.bold = t.bold();
    st.italic = t.italic();
    if (st.pixelSize < 4 || W <= 0.0f) return;
    const std::vector<LineLayout>* fitted = &Layout(t, st, W);
    // A phrase longer than its box (a long translation, a big number) is set smaller until it fits,
    // down to half its size, rather than spilling over the panel around it or cutting a word in two.
    // One line taller than a tight box is left alone: the box gives the line's place, not its height.
    for (const int smallest = std::max(4, st.pixelSize / 2); st.pixelSize > smallest;) {
        int widest = 0;
        bool split = false;
        for (const LineLayout& line : *fitted) {
            widest = std::max(widest, line.width);
            split = split || line.splitsWord;
        }
        const float height =
            float(atlas.LineSkip(st)) * std::max(0.1f, t.lineSpacing) * float(fitted->size());
        // Height counts from two lines on. A cut word asks for a smaller size even when the width
        // and height fit.
        if (float(widest) <= W && (fitted->size() < 2 || height <= H) && !split) break;
        // Steps of a sixteenth, at least one pixel: 32 goes to 30, then 29, 28 and so on down to
        // 16. Each size tried has its own cache entry, so later frames repeat the search without
        // measuring again.
        st.pixelSize = std::max(smallest, st.pixelSize - std::max(1, st.pixelSize / 16));
        fitted = &Layout(t, st, W);
    }
    const std::vector<LineLayout>& lines = *fitted;
    const float lineH = float(atlas.LineSkip(st)) * std::max(0.1f, t.lineSpacing);
    const float blockH = lineH * float(lines.size());
    const int a = int(t.alignment);
    // Alignment counts row by row, three to a row: 5 gives column 2 and row 1, right and middle.
    const int col = a % 3, row = a / 3;  // 0 left / upper, 1 centre / middle, 2 right / lower
    // A block taller than the box starts above it: 60 pixels of text centred in 40 begins at -10
    // and spills evenly on both sides.
    float y = row == 0 ? 0.0f : row == 1 ? 0.5f * (H - blockH) : H - blockH;
    // Unit vectors of the widget in screen pixels: x to the right, y downward from the top-left corner.
    glm::vec2 ux = (q.c[3] - q.c[0]) / W, uy = H > 0 ? (q.c[0] - q.c[1]) / H : glm::vec2(0, 1);
    // Only text along the screen axes is snapped to whole pixels below.
    const bool upright = std::abs(ux.y) < 1e-4f && std::abs(uy.x) < 1e-4f;
    for (const LineLayout& line : lines) {
        float x = col == 0 ? 0.0f : col == 1 ? 0.5f * (W - float(line.width)) : W - float(line.width);
        AtlasRegion r = atlas.Line(line.text, st);
        if (r.ok) {
            // The top-left corner of the line's image, which is centred in the line height.
            glm::vec2 o = q.c[1] + ux * x + uy * (y + 0.5f * (lineH - float(r.size.y)));
            if (upright) o = glm::round(o);  // whole pixels keep rasterised text crisp
            glm::vec2 ex = ux * float(r.size.x), ey = uy * float(r.size.y);
            // Bottom-left, top-left, top-right, bottom-right, the order Quad and QuadShape expect.
            Quad g{{o + ey, o, o + ex, o + ex + ey}};
            QuadShape(g, item.color, {kText, 0, float(r.size.x), float(r.size.y)}, r.uv);
            ++stats.textLines;
        } else if (!line.text.empty() && !atlas.hasTextFont()) {
            // No font: a soft bar where the words would be, so the layout still reads.
            float bh = 0.6f * float(st.pixelSize);
            glm::vec2 o = q.c[1] + ux * x + uy * (y + 0.5f * (lineH - bh));
            // At least as wide as the font size, so a very short line still shows.
            float bw = float(std::max(line.width, st.pixelSize));
            Quad g{{o + uy * bh, o, o + ux * bw, o + ux * bw + uy * bh}};
            glm::vec4 c = item.color;
            c.a *= 0.35f;
            QuadShape(g, c, {kRounded, 0.25f * bh, bw, bh}, glm::vec4(0));
        }
        // Moves on even when nothing was drawn, so blank lines take up their space.
        y += lineH;
    }
}

UiRenderer::UiRenderer() : mImpl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
UiRenderer::~UiRenderer() = default;

TextAtlas& UiRenderer::atlas() {
    return mImpl->atlas;
}

// A missing text font is logged and tolerated; a shader program that does not build makes this
// return false.
bool UiRenderer::Init(const std::string& fontDir) {
    Impl& m = *mImpl;
    if (!m.atlas.Init(fontDir)) Log::Error("Render: no text font under ", fontDir, "; text draws as boxes");
    m.program = BuildProgram(kUiVertex, kUiFragment, "ui");
    if (!m.program) return false;
    m.screenLoc = glGetUniformLocation(m.program, "uScreen");
    m.textLoc = glGetUniformLocation(m.program, "uText");
    m.iconLoc = glGetUniformLocation(m.program, "uIcon");
    m.pictureLoc = glGetUniformLocation(m.program, "uPicture");
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    // The buffer has to be bound before the attribute pointers are set, as each pointer records
    // the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(48));
    glBindVertexArray(0);
    return true;
}

void UiRenderer::Draw(const Scene& scene, const Letterbox& box, glm::ivec2 drawable) {
    mImpl->items.clear();
    Canvas::BuildDrawList(scene, mImpl->items);
    DrawItems(mImpl->items, box, drawable);
}

// Builds all vertices first, then uploads them once and draws the batches. GL state for the pass
// is set here on each call rather than assumed.
void UiRenderer::DrawItems(const std::vector<UiDrawItem>& items, const Letterbox& box, glm::ivec2 drawable) {
    Impl& m = *mImpl;
    // Reset before the early return, so a skipped frame reports zeros.
    mStats = {};
    if (!m.program || box.size.x <= 0 || box.size.y <= 0) return;
    ++m.frame;
    // Comes before any line is looked up, because a fresh start of the atlas would invalidate uv
    // rectangles already stored in vertices.
    m.atlas.BeginFrame();
    m.verts.clear();
    m.batches.clear();
    for (const UiDrawItem& item : items) {
        if (item.color.a <= 0.0f) continue;
        // Called ahead of both Image and Text, which need an open batch to push into.
        m.SetClip(item.clipped, item.clip);
        if (item.clipped && item.clip.empty()) continue;
        ++mStats.items;
        if (const tu::Image* img = item.image())
            m.Image(item, *img, mStats);
        else if (const tu::Text* t = item.text())
            m.Text(item, *t, mStats);
    }
    // Before the draw calls, so icons added in this frame already have their mipmaps when they are
    // sampled.
    m.atlas.EndFrame();
    // Layouts not used for a while go, so changing labels (timers, counters) do not pile up.
    if (m.frame % 120 == 0) {
        // The sweep runs every 120 frames and removes entries unused for more than 120, so an
        // entry lasts 121 to 240 frames after its last use. One last used in frame 120 survives
        // the sweep at 240 and goes at 360.
        for (auto it = m.layouts.begin(); it != m.layouts.end();)
            it = m.frame - it->second.frame > 120 ? m.layouts.erase(it) : std::next(it);
        for (auto it = m.pictures.begin(); it != m.pictures.end();) {
            // An image that has been freed cannot be asked for again, so its texture goes without
            // waiting for the age limit.
            if (m.frame - it->second.frame > 120 || it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.texture);
                it = m.pictures.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (m.verts.empty()) return;

    // GL counts from the bottom: in a drawable 1000 high, a box at y 40 with height 900 starts 60
    // pixels up.
    glViewport(box.origin.x, drawable.y - box.origin.y - box.size.y, box.size.x, box.size.y);
    // Paint order alone decides what is on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied
    glUseProgram(m.program);
    glUniform2f(m.screenLoc, float(box.size.x), float(box.size.y));
    glUniform1i(m.textLoc, 0);
    glUniform1i(m.iconLoc, 1);
    glUniform1i(m.pictureLoc, 2);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.atlas.textTexture());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m.atlas.iconTexture());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.verts.size() * sizeof(UiVertex)), m.verts.data(),
                 GL_STREAM_DRAW);
    for (const Batch& b : m.batches) {
        if (b.count == 0) continue;
        if (b.clipped) {
            // Widget pixels (y down) to GL's window coordinates (y up) inside the letterbox.
            glEnable(GL_SCISSOR_TEST);
            // Rounded outward, so pixels partly covered by the clip rectangle are kept.
            int x0 = box.origin.x + int(std::floor(b.clip.min.x)),
                x1 = box.origin.x + int(std::ceil(b.clip.max.x));
            // The lower edge of the clip becomes the smaller GL y. With a drawable of 1000, an
            // origin of 40 and a clip from 100 to 200, y0 is 760 and y1 is 860.
            int y0 = drawable.y - (box.origin.y + int(std::ceil(b.clip.max.y)));
            int y1 = drawable.y - (box.origin.y + int(std::floor(b.clip.min.y)));
            // glScissor rejects negative sizes, hence the floor at zero.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (b.picture) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, b.picture);
            glActiveTexture(GL_TEXTURE0);
        }
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++mStats.drawCalls;
    }
    // A scissor left on would also limit later clears. Depth testing and face culling stay off, so
    // a pass that needs them has to enable them itself.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace tu::render
