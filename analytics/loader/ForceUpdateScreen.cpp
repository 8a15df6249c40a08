/*
 * Builds the update stop as a panel with icon, title, message and one button, and keeps it
 * inactive until it is shown. Build leaves both texts empty and Show fills them in. A tap on the
 * button goes to OpenStore, which reads the store address and opener at that moment, so both may
 * be set after Build.
 */
#include "analytics/loader/ForceUpdateScreen.h"

#include "analytics/loader/LoaderLook.h"
#include "analytics/loader/LoaderWidgets.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/urls/UrlOpener.h"

namespace pangolin::loader {

namespace {
constexpr glm::vec2 kPanelSize{920, 940};
}

// Icon, title and message hang from the panel's top edge and the button stands on its bottom edge.
// In the 940-unit panel the message ends 610 below the top and the button starts at 710, so a
// taller message box has 100 units to grow into.
ForceUpdateScreen& ForceUpdateScreen::Build(tu::Scene& scene, tu::GameObject& parent) {
    using widgets::Place;
    tu::RectTransform& root = tu::ui::CreateRect(scene, "ForceUpdate", parent);
    root.Stretch();
    ForceUpdateScreen& screen = root.gameObject().AddComponent<ForceUpdateScreen>();
    tu::Image& panel = widgets::Panel(scene, "Panel", root.gameObject(), kPanelSize);
    Place(*panel.rectTransform(), {0.5f, 0.5f}, {0, 0}, kPanelSize);
    tu::Image& icon = tu::ui::CreateImage(scene, "Icon", panel.gameObject(), {190, 190},
                                          look::Hex(look::kWhite), look::kUpdateIcon);
    icon.raycastTarget = false;
    Place(*icon.rectTransform(), {0.5f, 1.0f}, {0, -80}, {190, 190});
    tu::Text& title = widgets::Label(scene, "Title", panel.gameObject(), "", look::kTitle, {820, 130}, true);
    Place(*title.rectTransform(), {0.5f, 1.0f}, {0, -300}, {820, 130});
    tu::Text& message = widgets::Label(scene, "Message", panel.gameObject(), "", look::kBody, {780, 160});
    message.color = look::Hex(look::kInkSoft);
    message.alignment = tu::TextAnchor::UpperCenter;
    Place(*message.rectTransform(), {0.5f, 1.0f}, {0, -450}, {780, 160});
    tu::Button& update =
        widgets::ActionButton(scene, "Update", panel.gameObject(), {760, look::kTapHeight + 10},
                              kUpdateCaption, widgets::ButtonKind::Primary);
    Place(*update.gameObject().GetComponent<tu::RectTransform>(), {0.5f, 0.0f}, {0, 80},
          {760, look::kTapHeight + 10});
    // The listener holds the screen by reference; the button sits beneath the screen's own object.
    update.onClick.AddListener([&screen] { screen.OpenStore(); });
    screen.mTitle = &title;
    screen.mMessage = &message;
    screen.mUpdate = &update;
    root.gameObject().SetActive(false);
    return screen;
}

void ForceUpdateScreen::Show(const std::string& title, const std::string& text) {
    if (mTitle) mTitle->text = title;
    if (mMessage) mMessage->text = text;
    gameObject().SetActive(true);
}

tu::Text* ForceUpdateScreen::TitleText() const {
    return mTitle.get();
}
tu::Text* ForceUpdateScreen::MessageText() const {
    return mMessage.get();
}
tu::Button* ForceUpdateScreen::UpdateButton() const {
    return mUpdate.get();
}

// A failed open is only logged; the screen stays up with its button unchanged.
void ForceUpdateScreen::OpenStore() {
    tu::UrlOpener& opener = urls ? *urls : tu::UrlOpener::Global();
    if (!opener.Open(storeUrl)) tu::Log::Warning("[Pangolin SDK] The store page could not be opened");
}

}  // namespace pangolin::loader
