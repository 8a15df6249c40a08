#pragma once
// The consent screen: a panel of pages built from the open answer. The first page holds the body text
// and a row per option; a row opens its option's page, whose Back button returns. An option page may
// have a link button that opens its web page through the URL opener. Play, on every page, accepts.
#include <functional>
#include <string>
#include <vector>

#include "analytics/loader/ConsentContent.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class Button;
class GameObject;
class Scene;
class Text;
class UrlOpener;
}  // namespace tu

namespace pangolin::loader {

class ConsentScreen : public tu::Component {
    TU_COMPONENT(ConsentScreen)
public:
    tu::UrlOpener* urls = nullptr;  // none: the game's shared opener
    std::function<void()> onPlay;   // once: Play turns itself off when pressed

    // The screen object (inactive) under `parent`, with its panel and Play button; pages come with Show.
    static ConsentScreen& Build(tu::Scene& scene, tu::GameObject& parent);

    // Replaces any pages with ones for `content`, activates the screen and shows the first page.
    void Show(const ConsentContent& content);
    // Out-of-range pages are logged and ignored.
    void ShowPage(int page);

    int pageCount() const { return int(mPages.size()); }
    int currentPage() const { return mCurrent; }
    // The first page's row for option `option` (0-based), and the parts of page `page`; null if none.
    tu::Button* OptionButton(int option) const;
    tu::Button* LinkButton(int page) const;
    tu::Button* BackButton(int page) const;
    tu::Text* PageTitle(int page) const;
    tu::Text* PageText(int page) const;
    tu::Button* PlayButton() const;

private:
    struct Page {
        tu::Ref<tu::GameObject> object;
        tu::Ref<tu::Text> title, text;
        tu::Ref<tu::Button> link, back;
        std::vector<tu::Ref<tu::Button>> options;
    };
    Page BuildIntroPage(const ConsentContent& content);
    Page BuildOptionPage(const ConsentOptionPage& option, int index);
    tu::GameObject& PageFrame(Page& page, const std::string& name, const std::string& title,
                              float contentHeight);
    void OpenLink(const std::string& url);
    void Play();

    tu::Ref<tu::GameObject> mPagesRoot;
    tu::Ref<tu::Button> mPlay;
    std::vector<Page> mPages;
    int mCurrent = -1;
};

}  // namespace pangolin::loader
