/*
 * Checks material properties and hex conversion directly, and a particle effect inside an engine,
 * whose Advance moves the game time the effect counts.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/graphics/Renderers.h"
#include "platform/runtime/Engine.h"

using namespace tu;

TEST(Material, PropertiesAndHexColours) {
    Material m;
    EXPECT_FALSE(m.HasColor("_EmissionColor"));
    EXPECT_EQ(m.GetFloat("_Outline", 7.0f), 7.0f);
    m.SetColor("_EmissionColor", {1, 0, 0, 1});
    m.SetFloat("_Outline", 0.5f);
    m.SetFloat("_Outline", 1.0f);
    EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(m.GetFloat("_Outline"), 1.0f);
    EXPECT_EQ(m.floats().size(), 1u);
    // 128 / 255 is 0.502, and ((0.502 + 0.055) / 1.055) ^ 2.4 gives about 0.216.
    glm::vec4 mid = Material::FromHex(0x808080);
    EXPECT_NEAR(mid.r, 0.2158f, 1e-3f) << "sRGB 128 is about 0.216 linear";
    EXPECT_EQ(Material::FromHex(0xffffff, 0.4f), glm::vec4(1, 1, 1, 0.4f));
}

TEST(ParticleEffect, PlaysForItsDurationOnGameTime) {
    Engine engine;
    auto& fx = engine.scene().CreateObject("puff").AddComponent<ParticleEffect>();
    fx.duration = 0.5f;
    fx.Play();
    engine.Advance(0.25);
    EXPECT_TRUE(fx.isPlaying());
    // 0.25 + 0.3 = 0.55 s passes the 0.5 s duration, and the effect does not loop.
    engine.Advance(0.3);
    EXPECT_FALSE(fx.isPlaying());
    fx.Play();
    fx.gameObject().SetActive(false);
    EXPECT_FALSE(fx.isPlaying()) << "deactivating an effect stops it";
}
