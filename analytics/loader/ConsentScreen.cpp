/*
 * Builds a panel of consent pages and moves between them: page 0 has the body text and a row per
 * option, and page i + 1 has the details of option i. Build creates the hidden frame and the
 * shared Play button, and must come before Show, which replaces any earlier pages with those for
 * the given content. Row and Back buttons do no more than call ShowPage, which leaves one page
 * object active. Play disarms its button before calling onPlay, and the next Show arms it again.
 */
#include "analytics/loader/ConsentScreen.h"

#include <algorithm>

#include "analytics/loader/LoaderLook.h"
#include "analytics/loader/LoaderWidgets.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/urls/UrlOpener.h"

namespace pangolin::loader {

namespace {

using widgets::ButtonKind;
using widgets::Place;

constexpr glm::vec2 kPanelSize{960, 1680};
constexpr float kInnerWidth = 860;
constexpr float kScrollTop = 210;     // below the page title
// Has to hold the footer buttons, whose offset of 70 and height of 150 add up to 220.
constexpr float kFooterHeight = 270;  // Play and Back, with their margin
constexpr float kRowHeight = 150;
constexpr float kGap = 36;

float TitleSize(const std::string& title) {
    // Long option labels step down so a title stays on one or two lines of the panel.
    size_t letters = 0;
    // Counts letters, not bytes: UTF-8 continuation bytes are skipped, so ten two-byte letters
    // count as 10. The longer limit is tested first; 28 letters still get the kTitle * 0.78 size
    // and 29 get the one based on kBody.
    for (unsigned char c : title) letters += (c & 0xC0) != 0x80;
    if (letters > 28) return look::kBody * 1.3f;
    if (letters > 16) return look::kTitle * 0.78f;
    return look::kTitle;
}

template <class T>
const T* At(const std::vector<T>& v, int i) {
    // The sign is checked before the cast, so -1 yields null and does not wrap to a huge index.
    return i >= 0 && i < int(v.size()) ? &v[size_t(i)] : nullptr;
}

}  // namespace

ConsentScreen& ConsentScreen::Build(tu::Scene& scene, tu::GameObject& parent) {
    tu::RectTransform& root = tu::ui::CreateRect(scene, "Consent", parent);
    root.Stretch();
    ConsentScreen& screen = root.gameObject().AddComponent<ConsentScreen>();
    tu::Image& panel = widgets::Panel(scene, "Panel", root.gameObject(), kPanelSize);
    Place(*panel.rectTransform(), {0.5f, 0.5f}, {0, 0}, kPanelSize);
    tu::RectTransform& pages = tu::ui::CreateRect(scene, "Pages", panel.gameObject());
    pages.Stretch();
    // Pages get a parent of their own beside Play, so Show can replace them without touching the
    // button.
    screen.mPagesRoot = &pages.gameObject();
    tu::Button& play = widgets::ActionButton(scene, "Play", panel.gameObject(), {kInnerWidth, kRowHeight},
                                             ConsentContent::kPlayCaption, ButtonKind::Primary);
    Place(*play.gameObject().GetComponent<tu::RectTransform>(), {0.5f, 0.0f}, {0, 70},
          {kInnerWidth, kRowHeight});
    // Holds a reference to the screen, which sits on the root object above this button.
    play.onClick.AddListener([&screen] { screen.Play(); });
    screen.mPlay = &play;
    // Stays hidden until Show has pages to put in it.
    root.gameObject().SetActive(false);
    return screen;
}

void ConsentScreen::Show(const ConsentContent& content) {
    if (!mPagesRoot) {
        tu::Log::Error("[Pangolin SDK] Consent screen has no panel; was it made with ConsentScreen::Build?");
        return;
    }
    // Old page objects go before the list is cleared, since the list is what leads to them.
    for (Page& p : mPages)
        if (p.object) scene().Destroy(*p.object);
    mPages.clear();
    // No page is current until ShowPage(0) below succeeds.
    mCurrent = -1;
    gameObject().SetActive(true);
    // The intro must be pushed first: a position in mPages is the page number that the option rows
    // pass to ShowPage.
    mPages.push_back(BuildIntroPage(content));
    for (size_t i = 0; i < content.options.size(); ++i)
        mPages.push_back(BuildOptionPage(content.options[i], int(i)));
    // An earlier Play press left the button disabled, so a repeated Show has to enable it again.
    if (mPlay) mPlay->interactable = true;
    ShowPage(0);
}

void ConsentScreen::ShowPage(int page) {
    // A bad number leaves the current page on screen.
    if (page < 0 || page >= pageCount()) {
        tu::Log::Warning("[Pangolin SDK] Consent page ", page, " does not exist (", pageCount(), " pages)");
        return;
    }
    for (int i = 0; i < pageCount(); ++i)
        if (mPages[size_t(i)].object) mPages[size_t(i)].object->SetActive(i == page);
    mCurrent = page;
    // Play spans the footer on the first page and shares it with Back on the others.
    if (auto* rt = mPlay ? mPlay->gameObject().GetComponent<tu::RectTransform>() : nullptr) {
        // On option pages Play shrinks to 860 - 320 = 540. With the 280 of Back that makes 820,
        // leaving 40 of the inner width between them.
        if (page == 0)
            Place(*rt, {0.5f, 0.0f}, {0, 70}, {kInnerWidth, kRowHeight});
        else
            Place(*rt, {1.0f, 0.0f}, {-50, 70}, {kInnerWidth - 320, kRowHeight});
    }
}

// Makes what both kinds of page share, a heading and a scroll view, and returns the scrolled
// object that the caller fills. It also sets page.object and page.title, so it must run before
// anything is attached to *page.object.
tu::GameObject& ConsentScreen::PageFrame(Page& page, const std::string& name, const std::string& title,
                                         float contentHeight) {
    tu::Scene& s = scene();
    tu::RectTransform& root = tu::ui::CreateRect(s, name, *mPagesRoot);
    root.Stretch();
    page.object = &root.gameObject();
    tu::Text& heading =
        widgets::Label(s, "Title", root.gameObject(), title, TitleSize(title), {kInnerWidth, 150}, true);
    Place(*heading.rectTransform(), {0.5f, 1.0f}, {0, -50}, {kInnerWidth, 150});
    page.title = &heading;
    // Comes to 880 by 1200: the panel height of 1680 less 210 for the title and 270 for the
    // footer.
    const glm::vec2 viewSize{kInnerWidth + 20, kPanelSize.y - kScrollTop - kFooterHeight};
    // The content is never shorter than the view: 500 becomes 1200, while 2000 stays and scrolls.
    tu::ScrollArea& scroll = tu::ui::CreateScrollArea(s, "Scroll", root.gameObject(), viewSize,
                                                      {viewSize.x, std::max(contentHeight, viewSize.y)});
    Place(*scroll.gameObject().GetComponent<tu::RectTransform>(), {0.5f, 1.0f}, {0, -kScrollTop}, viewSize);
    scroll.horizontal = false;
    scroll.movementType = tu::ScrollArea::MovementType::Elastic;
    return scroll.content->gameObject();
}

ConsentScreen::Page ConsentScreen::BuildIntroPage(const ConsentContent& content) {
    tu::Scene& s = scene();
    Page page;
    // Heights are worked out ahead of the widgets because PageFrame needs the full content height
    // to create the scroll area.
    const float bodyHeight = widgets::EstimateTextHeight(content.body, look::kBody, kInnerWidth - 20);
    // Each row takes 150 + 24 = 174, so three options add 522 to the body height and the two gaps.
    // Keep this in step with how y advances below.
    const float height = bodyHeight + kGap + float(content.options.size()) * (kRowHeight + 24) + kGap;
    tu::GameObject& list = PageFrame(page, "Page0", content.title, height);
    // y is the distance down from the top of the content; it is negated when placing, as offsets
    // from the top edge run downwards.
    float y = 10;
    if (!content.body.empty()) {
        tu::Text& body =
            widgets::Label(s, "Body", list, content.body, look::kBody, {kInnerWidth - 20, bodyHeight});
        body.alignment = tu::TextAnchor::UpperLeft;
        Place(*body.rectTransform(), {0.5f, 1.0f}, {0, -y}, {kInnerWidth - 20, bodyHeight});
        page.text = &body;
        y += bodyHeight + kGap;
    }
    for (size_t i = 0; i < content.options.size(); ++i) {
        // A constant per row, copied into the click handler, so each row keeps its own page
        // number. Option 0 opens page 1.
        const int target = int(i) + 1;
        tu::Button& row =
            tu::ui::CreateButton(s, "Option" + std::to_string(target), list, {kInnerWidth, kRowHeight});
        auto* img = row.gameObject().GetComponent<tu::Image>();
        img->color = look::Hex(look::kPaperShade);
        img->sprite = look::kFlatButtonSprite;
        Place(*img->rectTransform(), {0.5f, 1.0f}, {0, -y}, {kInnerWidth, kRowHeight});
        // Narrower than the row by 160, which leaves room for the inset of 44 and the 80 wide
        // chevron.
        tu::Text& label = widgets::Label(s, "Text", row.gameObject(), content.options[i].title, look::kBody,
                                         {kInnerWidth - 160, kRowHeight});
        label.alignment = tu::TextAnchor::MiddleLeft;
        Place(*label.rectTransform(), {0.0f, 0.5f}, {44, 0}, {kInnerWidth - 160, kRowHeight});
        tu::Text& chevron =
            widgets::Label(s, "Chevron", row.gameObject(), "\u203A", look::kTitle, {80, kRowHeight}, true);
        chevron.color = look::Hex(look::kInkSoft);
        Place(*chevron.rectTransform(), {1.0f, 0.5f}, {-30, 0}, {80, kRowHeight});
        row.onClick.AddListener([this, target] { ShowPage(target); });
        page.options.push_back(&row);
        y += kRowHeight + 24;
    }
    return page;
}

ConsentScreen::Page ConsentScreen::BuildOptionPage(const ConsentOptionPage& option, int index) {
    tu::Scene& s = scene();
    Page page;
    const float textHeight = widgets::EstimateTextHeight(option.text, look::kBody, kInnerWidth - 20);
    // Room for the link button is reserved even when the option has no link.
    const float height = textHeight + kGap + kRowHeight + kGap;
    tu::GameObject& list = PageFrame(page, "Page" + std::to_string(index + 1), option.title, height);
    float y = 10;
    if (!option.text.empty()) {
        tu::Text& text =
            widgets::Label(s, "Body", list, option.text, look::kBody, {kInnerWidth - 20, textHeight});
        text.alignment = tu::TextAnchor::UpperLeft;
        Place(*text.rectTransform(), {0.5f, 1.0f}, {0, -y}, {kInnerWidth - 20, textHeight});
        page.text = &text;
        y += textHeight + kGap;
    }
    // Without a link no button is made and page.link stays unset.
    if (!option.link.empty()) {
        tu::Button& link = widgets::ActionButton(s, "Link", list, {kInnerWidth, kRowHeight},
                                                 option.linkCaption, ButtonKind::Secondary);
        Place(*link.gameObject().GetComponent<tu::RectTransform>(), {0.5f, 1.0f}, {0, -y},
              {kInnerWidth, kRowHeight});
        // The handler keeps its own copy of the link, because the content passed to Show may be
        // gone by the time of the tap.
        link.onClick.AddListener([this, url = option.link] { OpenLink(url); });
        page.link = &link;
    }
    // Attached to the page object and not to the scrolled list, so Back stays put while the text
    // scrolls and is hidden along with its page.
    tu::Button& back = widgets::ActionButton(s, "Back", *page.object, {280, kRowHeight},
                                             ConsentContent::kBackCaption, ButtonKind::Flat);
    Place(*back.gameObject().GetComponent<tu::RectTransform>(), {0.0f, 0.0f}, {50, 70}, {280, kRowHeight});
    back.onClick.AddListener([this] { ShowPage(0); });
    page.back = &back;
    return page;
}

void ConsentScreen::OpenLink(const std::string& url) {
    // The opener checks the link again; refusing here too would hide that gate from its tests.
    tu::UrlOpener& opener = urls ? *urls : tu::UrlOpener::Global();
    if (!opener.Open(url)) tu::Log::Warning("[Pangolin SDK] Consent link was not opened");
}

void ConsentScreen::Play() {
    // The flag is tested here as well, so a direct call to Play obeys it just as a tap does.
    if (!mPlay || !mPlay->interactable) return;
    mPlay->interactable = false;  // a second tap before the game scene arrives must not accept twice
    // The button is already disarmed, so a call to Play from inside onPlay returns at once. With
    // no handler it also stays disarmed until the next Show.
    if (onPlay)
        onPlay();
    else
        tu::Log::Error("[Pangolin SDK] Consent screen has no play handler");
}

tu::Button* ConsentScreen::PlayButton() const {
    return mPlay.get();
}

tu::Button* ConsentScreen::OptionButton(int option) const {
    // There is no intro page to look in before the first Show.
    if (mPages.empty()) return nullptr;
    // Options count from 0 while their pages count from 1: OptionButton(0) leads to the page whose
    // link is LinkButton(1).
    auto* r = At(mPages[0].options, option);
    return r ? r->get() : nullptr;
}
tu::Button* ConsentScreen::LinkButton(int page) const {
    auto* p = At(mPages, page);
    // Null for an unknown page and for a page without a link, which includes page 0.
    return p ? p->link.get() : nullptr;
}
tu::Button* ConsentScreen::BackButton(int page) const {
    auto* p = At(mPages, page);
    // Page 0 has no Back button, so it gives null too.
    return p ? p->back.get() : nullptr;
}
tu::Text* ConsentScreen::PageTitle(int page) const {
    auto* p = At(mPages, page);
    return p ? p->title.get() : nullptr;
}
tu::Text* ConsentScreen::PageText(int page) const {
    auto* p = At(mPages, page);
    // Null as well when the page was built from empty text, since no label is made for it.
    return p ? p->text.get() : nullptr;
}

}  // namespace pangolin::loader
