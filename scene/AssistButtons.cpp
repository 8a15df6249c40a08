#include "scene/AssistButtons.h"

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"
#include "services/AdManager.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

// A pill-shaped assist with the film mark and an icon: it pays by video, so it says so.
tu::Button& AssistButton(Scene& scene, GameObject& parent, const std::string& name,
                         const std::string& caption, const std::string& icon, glm::vec4 color) {
    using namespace look;
    tu::Button& b = ActionButton(scene, name, parent, {400, 150}, caption, color, kCaption);
    AdMark(scene, b);
    tu::Image& glyph = ui::CreateImage(scene, "Icon", b.gameObject(), {70, 70}, kWhite, icon);
    glyph.raycastTarget = false;
    Place(glyph.gameObject(), {1.0f, 0.5f}, {-56, 4}, {70, 70});
    if (GameObject* t = b.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {8, 0}, {204, 100});
    b.gameObject().SetActive(false);
    return b;
}

}  // namespace

void BuildAssistButtons(Scene& scene, GameObject& hud, GameManager& gm, AdManager& ads) {
    using namespace look;
    // Above the banner strip, at the two bottom corners, clear of the rods in the lower middle.
    tu::Button& skip = AssistButton(scene, hud, "SkipButton", "SKIP", "sparkles", kBlue);
    Place(skip.gameObject(), {1.0f, 0.0f}, {-40, 190}, {400, 150}, {1.0f, 0.0f});
    tu::Button& unlock = AssistButton(scene, hud, "UnlockButton", "UNLOCK", "lock", kGoldDeep);
    Place(unlock.gameObject(), {0.0f, 0.0f}, {40, 190}, {400, 150}, {0.0f, 0.0f});
    skip.onClick.AddListener([&gm] { gm.SkipLevel(); });
    unlock.onClick.AddListener([&gm] { gm.UnlockChain(); });
    ads.SkipButton = &skip.gameObject();
    gm.unlockButton = &unlock.gameObject();

    // The coin that flies to the counter: a template the controller's pool copies.
    tu::Image& coin = ui::CreateImage(scene, "CoinSprite", hud, {90, 90}, kWhite, "coin");
    coin.raycastTarget = false;
    coin.gameObject().SetActive(false);
    gm.coinImage = &coin.gameObject();
}
