#pragma once
// What a renderer needs to know about a surface: a base colour plus named float and colour
// properties ("_EmissionColor", "_Outline", "_OutlineColor", ...). Game code sets them; the renderer
// reads them each frame. No GL in here, so every rule that colours something runs headless.
#include <glm/vec4.hpp>
#include <map>
#include <string>
#include <string_view>

namespace tu {

struct Material {
    enum class Shading { Lit, Unlit, Rope, Chain };

    std::string name;
    Shading shading = Shading::Lit;
    glm::vec4 color{1.0f};  // linear-space RGBA

    void SetColor(std::string_view property, glm::vec4 value);
    glm::vec4 GetColor(std::string_view property, glm::vec4 fallback = glm::vec4(0.0f)) const;
    bool HasColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    bool HasFloat(std::string_view property) const;
    void RemoveFloat(std::string_view property);

    const std::map<std::string, glm::vec4, std::less<>>& colors() const { return mColors; }
    const std::map<std::string, float, std::less<>>& floats() const { return mFloats; }

    // Colours are written in sRGB hex (as designers pick them) and kept linear.
    static glm::vec4 FromHex(uint32_t rgb, float alpha = 1.0f);

private:
    std::map<std::string, glm::vec4, std::less<>> mColors;
    std::map<std::string, float, std::less<>> mFloats;
};

}  // namespace tu
