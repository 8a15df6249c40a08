#include "scene/SettingsScreen.h"

#include <iterator>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsPanel.h"
#include "settings/ToggleControl.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

constexpr glm::vec2 kCard{860, 1280};
constexpr glm::vec2 kSwitch{220, 110};
// Inside the switch's height of 110 this leaves 10 above and below the knob.
constexpr float kKnob = 90.0f;
constexpr float kRowLeft = 80.0f;
// The languages offered, in list order; each has its phrase table in assets/locale.
const char* const kCultureCodes[] = {"en", "de", "fr", "es", "pt", "it", "tr", "ru", "ar", "ja", "ko", "zh"};

constexpr float kListWidth = 260.0f;

// One row of the card: an icon and a caption on the left, the control (`controlWidth` wide) on the
// right. The caption's box stops short of the control, so a long translation is set smaller instead
// of running under it.
GameObject& Row(Scene& scene, GameObject& card, const std::string& name, float fromTop, const char* icon,
                const std::string& caption, float controlWidth) {
    GameObject& row = ui::CreateRect(scene, name, card, {kCard.x - 2 * kRowLeft, 150}).gameObject();
    Place(row, {0.5f, 1.0f}, {0, -fromTop}, {kCard.x - 2 * kRowLeft, 150});
    tu::Image& shade = Panel(scene, "Shade", row, {kCard.x - 2 * kRowLeft + 40, 170}, look::kPaperShade);
    shade.raycastTarget = false;
    tu::Image& i = ui::CreateImage(scene, "Icon", row, {90, 90}, look::kWhite, icon);
    i.raycastTarget = false;
    Place(i.gameObject(), {0.0f, 0.5f}, {20, 0}, {90, 90}, {0.0f, 0.5f});
    tu::Text& label = Label(scene, "Caption", row, caption, look::kBody * 0.9f, look::kInk);
    label.alignment = tu::TextAnchor::MiddleLeft;
    label.wrap = false;
    const float captionWidth = kCard.x - 2 * kRowLeft - 130 - controlWidth - 20 - 24;
    Place(label.gameObject(), {0.0f, 0.5f}, {130, 0}, {captionWidth, 110}, {0.0f, 0.5f});
    return row;
}

// The sliding switch: a pill body, a round knob and the on and off marks inside the body.
ToggleControl& Switch(Scene& scene, GameObject& row, ToggleType type) {
    const char* name = type == ToggleType::Sound      ? "SoundToggle"
                       : type == ToggleType::ColorAid ? "ColorAidToggle"
                                                      : "HapticsToggle";
    tu::Button& body = ui::CreateButton(scene, name, row, kSwitch, "");
    tu::Image& bg = *body.gameObject().GetComponent<tu::Image>();
    bg.sprite = "pill";
    Place(body.gameObject(), {1.0f, 0.5f}, {-20, 0}, kSwitch, {1.0f, 0.5f});
    ToggleControl& toggle = body.gameObject().AddComponent<ToggleControl>();
    toggle.toggleType = type;
    toggle.toggleBgImage = &bg;
    toggle.toggle = &Rect(body.gameObject());
    toggle.onColorBg = look::kGreen;
    toggle.offColorBg = look::Ui(0xb8bccb);
    toggle.handleOffset = 10.0f;
    toggle.speed = 10.0f;  // four steps a frame: about a tenth of a second end to end

    auto mark = [&](const char* name, const char* icon, float x) -> GameObject& {
        tu::Image& i = ui::CreateImage(scene, name, body.gameObject(), {64, 64}, look::kWhite, icon);
        i.raycastTarget = false;
        Place(i.gameObject(), {0.5f, 0.5f}, {x, 0}, {64, 64});
        i.gameObject().AddComponent<tu::CanvasGroup>();
        return i.gameObject();
    };
    // The knob rests on the right when on, as players know from their phones; the mark of each state
    // shows in the free half.
    toggle.onIcon = mark("OnIcon", "check", -50);
    toggle.offIcon = mark("OffIcon", "close", 50);
    tu::Image& knob =
        ui::CreateImage(scene, "Handle", body.gameObject(), {kKnob, kKnob}, look::kWhite, "circle");
    knob.raycastTarget = false;
    Place(knob.gameObject(), {0.5f, 0.5f}, {0, 0}, {kKnob, kKnob});
    toggle.handle = &knob.gameObject();
    body.onClick.AddListener([&toggle] { toggle.Switching(); });
    return toggle;
}

}  // namespace

SettingsScreen BuildSettings(Scene& scene, GameObject& canvas, SettingsManager& manager,
                             tu::Button& settingsButton) {
    using namespace look;
    SettingsScreen s;
    GameObject* card = nullptr;
    GameObject& root = ModalCard(scene, canvas, "SettingsPanel", kCard, card);
    s.root = &root;
    Headline(scene, *card, "SETTINGS", kInk);

    GameObject& content = ui::CreateRect(scene, "Content", *card, kCard).gameObject();
    Place(content, {0.5f, 0.5f}, {0, 0}, kCard);
    Switch(scene, Row(scene, content, "SoundRow", 300, "speaker", "SOUND", kSwitch.x), ToggleType::Sound);
    Switch(scene, Row(scene, content, "HapticsRow", 500, "vibration", "HAPTICS", kSwitch.x),
           ToggleType::Vibration);
    Switch(scene, Row(scene, content, "ColorAidRow", 700, "glasses", "COLOR AID", kSwitch.x),
           ToggleType::ColorAid);

    GameObject& languageRow = Row(scene, content, "LanguageRow", 900, "map", "LANGUAGE", kListWidth);
    tu::Dropdown& list = ui::CreateDropdown(scene, "LanguageDropDown", languageRow, {kListWidth, 120});
    Place(list.gameObject(), {1.0f, 0.5f}, {-20, 0}, {kListWidth, 120}, {1.0f, 0.5f});
    if (auto* img = list.gameObject().GetComponent<tu::Image>()) {
        img->sprite = "pill";
        img->color = kWhite;
    }
    if (list.captionText) {
        list.captionText->fontSize = kBody;
        list.captionText->fontStyle = tu::FontStyle::Bold;
        list.captionText->color = kBlue;
    }
    list.itemFontSize = kCaption;
    list.itemHeight =
        120.0f;  // a finger's height; the list opens over the panel when it is taller than the room
    list.itemTextColor = kInk;
    list.listSprite = "rounded";

    tu::Button& close = ActionButton(scene, "SettingsCloseButton", *card, {460, 150}, "DONE", kGreen);
    Place(close.gameObject(), {0.5f, 0.0f}, {0, 130}, {460, 150});

    SettingsPanel& panel = root.AddComponent<SettingsPanel>();
    panel.LanguageDropDown = &list;
    panel.CultureCodes.assign(std::begin(kCultureCodes), std::end(kCultureCodes));
    list.onValueChanged.AddListener([&panel](int index) { panel.OnValueChangedDropDown(index); });
    s.panel = &panel;

    manager.SettingsPanel = &root;
    manager.content = &content;
    settingsButton.onClick.AddListener([&manager] { manager.OpenCloseSettingsPanel(); });
    close.onClick.AddListener([&manager] { manager.OpenCloseSettingsPanel(); });
    root.SetActive(false);
    return s;
}
