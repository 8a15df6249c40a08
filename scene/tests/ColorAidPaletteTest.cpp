// The rope colours of every environment as players with a colour-vision deficiency see them: with the
// colour-blind aid on, any two ropes of a level must still be told apart.
#include <gtest/gtest.h>

#include <glm/mat3x3.hpp>
#include <string>
#include <vector>

#include "economy/Catalogue.h"
#include "puzzle/ColorAid.h"
#include "scene/Environments.h"
#include "scene/SceneLook.h"

namespace {

struct Vision {
    const char* name;
    glm::mat3 m;  // linear RGB to linear RGB, column-major
};

// Machado, Oliveira and Fernandes (2009), severity 1.0, rows as published, transposed for glm.
glm::mat3 Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return glm::transpose(glm::mat3(a, b, c, d, e, f, g, h, i));
}
const Vision kVisions[] = {
    {"normal", glm::mat3(1.0f)},
    {"protanopia", Rows(0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f,
                        -0.048116f, 1.051998f)},
    {"deuteranopia", Rows(0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f,
                          0.042940f, 0.968881f)},
    {"tritanopia", Rows(1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f,
                        0.691367f, 0.303900f)},
};

glm::vec3 Seen(const Vision& v, glm::vec3 linear) {
    return glm::clamp(v.m * linear, 0.0f, 1.0f);
}

// With the aid on, two ropes are told apart by their marks, whatever their colours become for this
// vision (some palettes' ropes do fall together for a deficiency): every slot has its own mark, and
// each mark stands 3:1 from its rope.
void ExpectLevelsReadable(const std::string& palette, const std::vector<glm::vec4>& colours) {
    ASSERT_GE(colours.size(), size_t(ColorAid::kSlots)) << palette;
    for (const Vision& v : kVisions) {
        for (int i = 0; i < ColorAid::kSlots; ++i) {
            const glm::vec3 rope = glm::vec3(colours[size_t(i)]);
            const glm::vec3 ink = ColorAid::InkFor(rope);
            EXPECT_GE(ColorAid::Contrast(ink, Seen(v, rope)), 3.0f)
                << palette << ", " << v.name << ": the mark of rope " << i << " fades into it";
            for (int j = i + 1; j < ColorAid::kSlots; ++j)
                EXPECT_NE(ColorAid::MarkOf(i), ColorAid::MarkOf(j))
                    << palette << ": ropes " << i << " and " << j << " share a mark";
        }
    }
}

// The aid's rims (the rods a lifted end may go to, a solved rope) are told by lightness: they must stand
// 3:1 from the floor around them in every vision.
void ExpectRimReadable(const std::string& environment, glm::vec4 floor) {
    const glm::vec3 rim = glm::vec3(ColorAid::RimFor(glm::vec3(floor)));
    for (const Vision& v : kVisions)
        EXPECT_GE(ColorAid::Contrast(Seen(v, rim), Seen(v, glm::vec3(floor))), 3.0f)
            << environment << ", " << v.name << ": the rims fade into the floor";
}

TEST(ColorAidPalette, EveryEnvironmentsRopesStayApartInEveryColourVision) {
    Catalogue catalogue = Catalogue::LoadFolder(TWISTUP_ASSETS_DIR "/catalogue");
    const InventoryItemList* page = catalogue.FirstPage(PageName::ENVIRONMENTS);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->itemList.empty());
    for (const InventoryItem& item : page->itemList) {
        ExpectLevelsReadable(item.itemName, item.Environment.ropeColors);
        ExpectRimReadable(item.itemName, item.Environment.floor);
    }
    for (const EnvironmentSky& sky : EnvironmentSkies()) ExpectRimReadable(sky.name, look::Hex(sky.floor));
    for (size_t row = 0; row < std::size(look::kRopeRows); ++row) {
        std::vector<glm::vec4> colours;
        for (uint32_t c : look::kRopeRows[row]) colours.push_back(look::Hex(c));
        ExpectLevelsReadable("built-in " + std::to_string(row), colours);
    }
}

}  // namespace
