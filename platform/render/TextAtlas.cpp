/*
 * Rasterises whole lines of text and single emoji into two textures and hands out the rectangles
 * to draw them from. A line passes from script detection to a font face, through SDL_ttf to a
 * surface, and onto a shelf of the text atlas; later requests come from a cache. When the shelves
 * are full, new lines come back empty until BeginFrame empties the atlas, so regions handed out
 * within a frame stay valid. Icons sit in fixed cells that are not reclaimed, and EndFrame
 * refreshes their mipmaps. Init comes first, with a GL context current.
 */
#include "platform/render/TextAtlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/log/Log.h"

namespace tu::render {

namespace {

constexpr int kTextAtlasSize = 2048;
constexpr int kIconAtlasSize = 1024;
constexpr int kIconCell = 144;        // the emoji font's bitmaps are 136 × 128
constexpr int kEmojiPointSize = 109;  // the one strike size the colour emoji font carries
constexpr int kMaxPixelSize = 256;

// The values index kFaceFiles and faceMissing, so a new face goes before Count and its file into
// the same position of the table.
enum class Face {
    Sans,
    SansBold,
    SansItalic,
    SansBoldItalic,
    Arabic,
    ArabicBold,
    Hebrew,
    HebrewBold,
    Japanese,
    JapaneseBold,
    Korean,
    KoreanBold,
    Chinese,
    ChineseBold,
    Count
};

// The CJK faces are collections (fonts-noto-cjk); the index picks the regional design of the shared
// ideographs: 0 Japanese, 1 Korean, 2 Simplified Chinese.
struct FaceFile {
    const char* file;
    int index;
};
const FaceFile kFaceFiles[] = {
    {"NotoSans-Regular.ttf", 0},       {"NotoSans-Bold.ttf", 0},          {"NotoSans-Italic.ttf", 0},
    {"NotoSans-BoldItalic.ttf", 0},    {"NotoSansArabic-Regular.ttf", 0}, {"NotoSansArabic-Bold.ttf", 0},
    {"NotoSansHebrew-Regular.ttf", 0}, {"NotoSansHebrew-Bold.ttf", 0},    {"NotoSansCJK-Regular.ttc", 0},
    {"NotoSansCJK-Bold.ttc", 0},       {"NotoSansCJK-Regular.ttc", 1},    {"NotoSansCJK-Bold.ttc", 1},
    {"NotoSansCJK-Regular.ttc", 2},    {"NotoSansCJK-Bold.ttc", 2},
};
// Debian puts the OpenType collections beside the TrueType folder.
constexpr const char* kOpenTypeFromTrueType = "/../../opentype/noto/";

// Decodes one UTF-8 sequence at `i`, moving past it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte tells how many bytes follow. A continuation byte (80 to BF) in that place
    // gives -1 and is skipped alone, so the position advances by at least one and the callers'
    // loops end.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 5, 4 or 3 for two, three or four bytes. E2
    // 82 AC starts as 2, becomes 0x82 and then 0x20AC, the euro sign.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is left unread, so it can start the next sequence and a broken
        // character does not swallow a good one.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

enum class Script { Latin, Arabic, Hebrew, Japanese, Korean, Chinese };

// The script a line is set in. Kana make a line Japanese and Hangul Korean; ideographs with neither
// are read as Simplified Chinese.
Script DetectScript(std::string_view s) {
    // Ideographs are just noted while the scan goes on, because kana or Hangul later in the line
    // still decide its language. The other scripts end the scan at their first character, even
    // after Latin text.
    bool han = false;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodepoint(s, i);
        if ((cp >= 0x0600 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
            (cp >= 0xFE70 && cp <= 0xFEFF))
            return Script::Arabic;
        if ((cp >= 0x0590 && cp <= 0x05FF) || (cp >= 0xFB1D && cp <= 0xFB4F)) return Script::Hebrew;
        if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF)) return Script::Japanese;
        if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) ||
            (cp >= 0x3130 && cp <= 0x318F))
            return Script::Korean;
        han = han || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
              (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFFEF);
    }
    return han ? Script::Chinese : Script::Latin;
}

}  // namespace

// Entries in lines point at texels placed by the shelf cursor, so cache, cursor and overflow flag
// have to be reset together.
struct TextAtlas::Impl {
    std::string dir;
    bool ttfStarted = false;
    // Remembers a failed open, so a missing file is logged once and not looked for again at
    // another size.
    bool faceMissing[int(Face::Count)] = {};
    bool anyText = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts;  // (face, pixel size)
    TTF_Font* emoji = nullptr;

    GLuint textTex = 0, iconTex = 0;
    // Shelf packing of the text atlas.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool overflow = false;
    struct Entry {
        AtlasRegion region;
    };
    std::unordered_map<std::string, Entry> lines;
    std::unordered_map<uint32_t, AtlasRegion> icons;
    int nextIcon = 0;
    bool iconsDirty = false;
    std::vector<uint8_t> scratch;

    // Fonts have to be closed before TTF_Quit, and deleting the textures needs the GL context
    // still current.
    ~Impl() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (emoji) TTF_CloseFont(emoji);
        if (textTex) glDeleteTextures(1, &textTex);
        if (iconTex) glDeleteTextures(1, &iconTex);
        if (ttfStarted) TTF_Quit();
    }

    Face FaceFor(Script script, const TextStyle& st) const {
        switch (script) {
            case Script::Arabic:
                return st.bold ? Face::ArabicBold : Face::Arabic;
            case Script::Hebrew:
                return st.bold ? Face::HebrewBold : Face::Hebrew;
            case Script::Japanese:
                return st.bold ? Face::JapaneseBold : Face::Japanese;
            case Script::Korean:
                return st.bold ? Face::KoreanBold : Face::Korean;
            case Script::Chinese:
                return st.bold ? Face::ChineseBold : Face::Chinese;
            case Script::Latin:
                break;
        }
        if (st.bold && st.italic) return Face::SansBoldItalic;
        if (st.bold) return Face::SansBold;
        if (st.italic) return Face::SansItalic;
        return Face::Sans;
    }

    // The font for a line, with its direction and script set; falls back to the regular face.
    TTF_Font* Font(std::string_view text, const TextStyle& st) {
        Script script = DetectScript(text);
        Face face = FaceFor(script, st);
        TTF_Font* f = Open(face, st.pixelSize);
        if (!f && face != Face::Sans) f = Open(Face::Sans, st.pixelSize);
        if (!f) return nullptr;
        bool rtl = script == Script::Arabic || script == Script::Hebrew;
        // Set on each request because the font object is shared: the regular Sans face may just
        // have stood in for an Arabic line and must not carry right-to-left into the next Latin
        // one.
        TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, script == Script::Arabic     ? "Arab"
                                 : script == Script::Hebrew   ? "Hebr"
                                 : script == Script::Japanese ? "Hani"
                                 : script == Script::Korean   ? "Hang"
                                 : script == Script::Chinese  ? "Hani"
                                                              : "Latn");
        return f;
    }

    TTF_Font* Open(Face face, int px) {
        // Clamped before the key is built, so sizes 2 and 4 share one font. Line clamps the same
        // way for its own key.
        px = std::clamp(px, 4, kMaxPixelSize);
        auto key = std::make_pair(int(face), px);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        if (faceMissing[int(face)]) return nullptr;
        const FaceFile& file = kFaceFiles[int(face)];
        std::string path = dir + "/" + file.file;
        if (!std::filesystem::exists(path)) path = dir + kOpenTypeFromTrueType + file.file;
        TTF_Font* f = TTF_OpenFontIndex(path.c_str(), px, file.index);
        if (!f) {
            Log::Error("Render: cannot open the font ", path, ": ", TTF_GetError());
            faceMissing[int(face)] = true;
            return nullptr;
        }
        // Sizes follow the window, so the set of open sizes can grow; keep it bounded.
        if (fonts.size() > 48) {
            // With 49 fonts cached, opening another closes them, which invalidates pointers
            // returned earlier. Callers therefore use a font before asking for the next.
            for (auto& [k, old] : fonts) TTF_CloseFont(old);
            fonts.clear();
        }
        fonts[key] = f;
        return f;
    }

    AtlasRegion Pack(const SDL_Surface* s) {
        const int w = s->w + 2, h = s->h + 2;  // a clear pixel round each line keeps filtering clean
        // Too large even for an empty atlas, so overflow stays unset: clearing would throw away
        // good lines without making room.
        if (w > kTextAtlasSize || h > kTextAtlasSize) return {};
        if (shelfX + w > kTextAtlasSize) {
            shelfX = 0;
            shelfY += shelfH;
            shelfH = 0;
        }
        if (shelfY + h > kTextAtlasSize) {
            overflow = true;
            return {};
        }
        // Zeroed with the border included and uploaded whole, so the clear pixel also wipes what
        // an earlier line left there; BeginFrame does not clear the texture.
        scratch.assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < s->h; ++y) {
            // Rows are stepped by pitch, in bytes, which may exceed the width. ARGB8888 keeps
            // alpha in the top byte of the 32-bit value, and as the text is rendered white, alpha
            // alone carries the coverage.
            const uint32_t* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                scratch[size_t(y + 1) * size_t(w) + size_t(x + 1)] = uint8_t(row[x] >> 24);
        }
        glBindTexture(GL_TEXTURE_2D, textTex);
        // One byte per texel makes rows of arbitrary length, which the default alignment of 4
        // would misread.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, w, h, GL_RED, GL_UNSIGNED_BYTE, scratch.data());
        AtlasRegion r;
        r.ok = true;
        const float inv = 1.0f / float(kTextAtlasSize);
        // The border stays outside the rectangle. A 100 × 30 line at the origin takes 102 × 32
        // texels, its u runs from 1/2048 to 101/2048, and the next line starts at x = 102.
        r.uv = {float(shelfX + 1) * inv, float(shelfY + 1) * inv, float(shelfX + 1 + s->w) * inv,
                float(shelfY + 1 + s->h) * inv};
        r.size = {s->w, s->h};
        shelfX += w;
        shelfH = std::max(shelfH, h);
        return r;
    }
};

TextAtlas::TextAtlas() : mImpl(std::make_unique<Impl>()) {}
TextAtlas::~TextAtlas() = default;

bool TextAtlas::Init(const std::string& fontDir) {
    Impl& m = *mImpl;
    m.dir = fontDir;
    if (TTF_Init() != 0) {
        Log::Error("Render: cannot start SDL_ttf: ", TTF_GetError());
        return false;
    }
    m.ttfStarted = true;
    glGenTextures(1, &m.textTex);
    glBindTexture(GL_TEXTURE_2D, m.textTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kTextAtlasSize, kTextAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    // This texture has no mipmaps, so the minifying filter must not ask for them, or the texture
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    {
        // Start from a clear atlas so unused texels never show garbage.
        std::vector<uint8_t> zero(size_t(kTextAtlasSize) * kTextAtlasSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTextAtlasSize, kTextAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        zero.data());
    }
    glGenTextures(1, &m.iconTex);
    glBindTexture(GL_TEXTURE_2D, m.iconTex);
    {
        std::vector<uint8_t> zero(size_t(kIconAtlasSize) * kIconAtlasSize * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kIconAtlasSize, kIconAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     zero.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The mipmapped filter needs the full chain to exist before the first icon arrives.
    glGenerateMipmap(GL_TEXTURE_2D);

    std::string emojiPath = fontDir + "/NotoColorEmoji.ttf";
    m.emoji = TTF_OpenFont(emojiPath.c_str(), kEmojiPointSize);
    if (!m.emoji)
        Log::Error("Render: cannot open the emoji font ", emojiPath, ": ", TTF_GetError(),
                   "; icons draw as discs");
    m.anyText = m.Open(Face::Sans, 32) != nullptr;
    return m.anyText;
}

bool TextAtlas::hasTextFont() const {
    return mImpl->anyText;
}
unsigned TextAtlas::textTexture() const {
    return mImpl->textTex;
}
unsigned TextAtlas::iconTexture() const {
    return mImpl->iconTex;
}

// Emptying waits for the start of a frame because regions handed out earlier may be drawn from
// until then. Icons keep their places.
void TextAtlas::BeginFrame() {
    Impl& m = *mImpl;
    if (!m.overflow) return;
    // Every cached line goes; the lines of this frame are rasterised again as they are asked for.
    m.lines.clear();
    m.shelfX = m.shelfY = m.shelfH = 0;
    m.overflow = false;
}

// Rebuilds the chain once for however many icons were added; until then their smaller levels are
// out of date.
void TextAtlas::EndFrame() {
    Impl& m = *mImpl;
    if (!m.iconsDirty) return;
    glBindTexture(GL_TEXTURE_2D, m.iconTex);
    glGenerateMipmap(GL_TEXTURE_2D);
    m.iconsDirty = false;
}

int TextAtlas::Measure(std::string_view text, const TextStyle& st) {
    TTF_Font* f = mImpl->Font(text, st);
    // Without a font, a rough guess per byte: 5 bytes at 32 px give 88.
    if (!f) return int(float(st.pixelSize) * 0.55f * float(text.size()));
    int w = 0, h = 0;
    std::string s(text);
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string TextAtlas::MissingCharacters(std::string_view text, const TextStyle& st) {
    TTF_Font* f = mImpl->Font(text, st);
    std::string missing;
    if (!f) return missing;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const uint32_t cp = NextCodepoint(text, i);
        // Spaces and joiners have no ink of their own to miss.
        if (cp <= 0x20 || cp == 0xA0 || (cp >= 0x200B && cp <= 0x200F)) continue;
        if (!TTF_GlyphIsProvided32(f, cp)) missing.append(text.substr(start, i - start));
    }
    return missing;
}

int TextAtlas::LineSkip(const TextStyle& st) {
    // Taken from the Latin face whatever the text, so line spacing does not change with the
    // language.
    TTF_Font* f = mImpl->Open(mImpl->FaceFor(Script::Latin, st), st.pixelSize);
    if (!f) f = mImpl->Open(Face::Sans, st.pixelSize);
    return f ? TTF_FontLineSkip(f) : int(float(st.pixelSize) * 1.36f);
}

AtlasRegion TextAtlas::Line(std::string_view text, const TextStyle& st) {
    Impl& m = *mImpl;
    if (text.empty()) return {};
    std::string key;
    key.reserve(text.size() + 8);
    // Style digit, size, bar, text: "Hi" in bold at 32 px becomes "132|Hi". The bar keeps the size
    // apart from text that begins with digits.
    key += char('0' + (st.bold ? 1 : 0) + (st.italic ? 2 : 0));
    key += std::to_string(std::clamp(st.pixelSize, 4, kMaxPixelSize));
    key += '|';
    key += text;
    if (auto it = m.lines.find(key); it != m.lines.end()) return it->second.region;
    // Cached lines are still served above; new ones are turned away before the costly rasterising,
    // as the atlas has no room this frame.
    if (m.overflow) return {};
    TTF_Font* f = m.Font(text, st);
    if (!f) return {};
    std::string s(text);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return {};
    SDL_Surface* argb = surf->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surf
                            : SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    AtlasRegion r = argb ? m.Pack(argb) : AtlasRegion{};
    if (argb && argb != surf) SDL_FreeSurface(argb);
    SDL_FreeSurface(surf);
    // Failures are not cached, so a line refused for lack of room is tried again after the atlas
    // is emptied.
    if (r.ok) m.lines.emplace(std::move(key), Impl::Entry{r});
    return r;
}

AtlasRegion TextAtlas::Icon(uint32_t cp) {
    Impl& m = *mImpl;
    if (auto it = m.icons.find(cp); it != m.icons.end()) return it->second;
    AtlasRegion r;
    const int perRow = kIconAtlasSize / kIconCell;
    // 1024 / 144 gives 7 cells a row, 49 in all. Once they are used up, further code points get an
    // empty region.
    if (m.emoji && m.nextIcon < perRow * perRow) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(m.emoji, cp, SDL_Color{255, 255, 255, 255});
        // ABGR8888 lies in memory as R, G, B, A on little-endian machines, the order GL_RGBA with
        // bytes expects.
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        if (rgba && rgba->w <= kIconCell - 4 && rgba->h <= kIconCell - 4) {
            // Premultiplied, so mipmaps and the blend do not darken the icon's edges.
            std::vector<uint8_t> px(size_t(rgba->w) * size_t(rgba->h) * 4);
            for (int y = 0; y < rgba->h; ++y) {
                const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
                for (int x = 0; x < rgba->w; ++x) {
                    const uint8_t* p = row + x * 4;
                    uint8_t* o = &px[(size_t(y) * size_t(rgba->w) + size_t(x)) * 4];
                    o[0] = uint8_t(p[0] * p[3] / 255), o[1] = uint8_t(p[1] * p[3] / 255),
                    o[2] = uint8_t(p[2] * p[3] / 255);
                    o[3] = p[3];
                }
            }
            // The offset of 2 and the limit of 140 leave a transparent gutter between neighbours.
            // Icon 9 is in column 2, row 1, so it starts at (290, 146).
            int cx = (m.nextIcon % perRow) * kIconCell + 2, cy = (m.nextIcon / perRow) * kIconCell + 2;
            glBindTexture(GL_TEXTURE_2D, m.iconTex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, cx, cy, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            const float inv = 1.0f / float(kIconAtlasSize);
            r.ok = true;
            r.uv = {float(cx) * inv, float(cy) * inv, float(cx + rgba->w) * inv, float(cy + rgba->h) * inv};
            r.size = {rgba->w, rgba->h};
            ++m.nextIcon;
            m.iconsDirty = true;
        } else {
            Log::Warning("Render: no emoji for U+", std::hex, cp, std::dec, " in the icon font");
        }
        if (rgba) SDL_FreeSurface(rgba);
        if (s) SDL_FreeSurface(s);
    }
    // Failures are stored too, so a code point the font lacks is tried and logged once.
    m.icons[cp] = r;
    return r;
}

bool TextAtlas::IsRightToLeft(std::string_view utf8) {
    return DetectScript(utf8) != Script::Latin;
}

}  // namespace tu::render
