/*
 * Keeps named colours and floats in two separate maps, so one name can exist in both. Setters add
 * or overwrite, and getters return the caller's fallback for an absent name.
 */
#include "platform/graphics/Material.h"

#include <cmath>

namespace tu {

void Material::SetColor(std::string_view p, glm::vec4 v) {
    mColors.insert_or_assign(std::string(p), v);
}

glm::vec4 Material::GetColor(std::string_view p, glm::vec4 fallback) const {
    auto it = mColors.find(p);
    return it == mColors.end() ? fallback : it->second;
}

bool Material::HasColor(std::string_view p) const {
    return mColors.find(p) != mColors.end();
}

void Material::SetFloat(std::string_view p, float v) {
    mFloats.insert_or_assign(std::string(p), v);
}

float Material::GetFloat(std::string_view p, float fallback) const {
    auto it = mFloats.find(p);
    return it == mFloats.end() ? fallback : it->second;
}

bool Material::HasFloat(std::string_view p) const {
    return mFloats.find(p) != mFloats.end();
}

// Removing an absent name does nothing.
void Material::RemoveFloat(std::string_view p) {
    if (auto it = mFloats.find(p); it != mFloats.end()) mFloats.erase(it);
}

// Decodes 0xRRGGBB from sRGB to linear; alpha passes through unchanged. For 0x7ec8f2, red is 0x7e
// = 126, 126 / 255 = 0.494, which becomes about 0.21.
glm::vec4 Material::FromHex(uint32_t rgb, float alpha) {
    auto lin = [](uint32_t c) {
        float s = float(c & 0xff) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return {lin(rgb >> 16), lin(rgb >> 8), lin(rgb), alpha};
}

}  // namespace tu
