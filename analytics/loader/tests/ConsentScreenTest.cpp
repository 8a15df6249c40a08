// The consent screen on its own: what it reads from an open answer, its pages and page buttons, its
// link buttons against the URL opener, and a layout a finger can use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/loader/ConsentContent.h"
#include "analytics/loader/ConsentScreen.h"
#include "analytics/loader/tests/LoaderTestHelpers.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/urls/UrlOpener.h"

namespace pangolin::loader::testing {
namespace {

using nlohmann::ordered_json;

// Feeds hand-built open answers to ConsentContent::From and ConsentScreen, with no server and no
// frame loop. The table test checks the content as read; the fixture goes on to show it on a
// canvas and press its buttons. Results are observed from outside: plays counts accepted Play
// presses, and launches.runs holds the commands the URL opener would have run. The fixture's tests
// begin with Shown, which wires the callbacks, fills the pages and lays out the canvas, because
// taps and ray casts depend on finished rectangles.
OpenResponse Answer(std::vector<std::pair<std::string, ordered_json>> options, std::string body = "We care") {
    OpenResponse r;
    r.consent_required = true;
    r.gdpr_body_text = std::move(body);
    // Labels and data run in parallel, so pair i fills gdpr_option_(i+1) together with its data
    // field. The pointers lead into the local r and are done with before it is returned.
    std::string* labels[] = {&r.gdpr_option_1, &r.gdpr_option_2, &r.gdpr_option_3};
    ordered_json* data[] = {&r.gdpr_option_1_data, &r.gdpr_option_2_data, &r.gdpr_option_3_data};
    // Pairs past the third are dropped, as the answer has three option slots. With fewer pairs the
    // remaining slots keep their defaults.
    for (size_t i = 0; i < options.size() && i < 3; ++i) {
        *labels[i] = options[i].first;
        *data[i] = options[i].second;
    }
    return r;
}

// Gives all three options a link but just the second one a text, so the tests meet detail pages
// with and without a description.
OpenResponse ThreeOptions() {
    return Answer(
        {{"Personalised ads", {{"link", "https://example.com/ads"}}},
         {"Analytics", {{"link", "https://example.com/analytics"}, {"text", "We count levels played."}}},
         {"Privacy policy", {{"link", "https://example.com/privacy"}}}},
        "TwistUp 3D uses your data to improve the game and show relevant ads.");
}

TEST(ConsentContent, ReadsPagesFromTheAnswer) {
    // Ends up at least 50 bytes over the cap, so the reader has to cut it and the first byte it
    // drops can still be looked up here.
    const std::string longBody = [] {
        std::string s;
        // Three-byte steps put a letter's second byte exactly at the cap.
        while (s.size() < ConsentContent::kMaxTextLength + 50) s += "\u00eb ";
        return s;
    }();
    struct Expect {
        std::string title, link, caption, text;
    };
    // An empty body stands for the over-long case, whose expected text depends on where the cut
    // falls. A null log is a check too: the reading must then leave no SDK line behind.
    struct Case {
        const char* name;
        OpenResponse answer;
        std::string body;
        std::vector<Expect> options;
        const char* log;  // a fragment the reading must log, or null
    } cases[] = {
        {"three options with links",
         ThreeOptions(),
         "TwistUp 3D uses your data to improve the game and show relevant ads.",
         {{"Personalised ads", "https://example.com/ads", "Read more", ""},
          {"Analytics", "https://example.com/analytics", "Read more", "We count levels played."},
          {"Privacy policy", "https://example.com/privacy", "Read more", ""}},
         nullptr},
        {"an empty label leaves its option out",
         Answer({{"Ads", {{"link", "https://a.example/1"}}},
                 {"  ", {{"link", "https://a.example/2"}}},
                 {"Privacy", nullptr}}),
         "We care",
         {{"Ads", "https://a.example/1", "Read more", ""}, {"Privacy", "", "Read more", ""}},
         nullptr},
        {"a plain string is the link; url and link_text are read",
         Answer({{"Ads", "market://details?id=com.example"},
                 {"Policy", {{"url", "http://a.example/p"}, {"link_text", "Open the policy"}}}}),
         "We care",
         {{"Ads", "market://details?id=com.example", "Read more", ""},
          {"Policy", "http://a.example/p", "Open the policy", ""}},
         nullptr},
        {"a script link gets no button",
         Answer({{"Ads", {{"link", "javascript:alert(1)"}}}}),
         "We care",
         {{"Ads", "", "Read more", ""}},
         "link refused"},
        {"a local file gets no button",
         Answer({{"Ads", "file:///etc/passwd"}}),
         "We care",
         {{"Ads", "", "Read more", ""}},
         "link refused"},
        {"details of the wrong type",
         Answer({{"Ads", 5}}),
         "We care",
         {{"Ads", "", "Read more", ""}},
         "of type number"},
        {"no texts at all", Answer({}, ""), ConsentContent::kFallbackBody, {}, "gives no consent texts"},
        {"an over-long body is cut at a letter", Answer({}, longBody), "", {}, "bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before From so that it catches what the reading logs, and renewed per case so
        // that one case's messages can't satisfy the next.
        tu::LogCapture log;
        ConsentContent content = ConsentContent::From(c.answer);
        EXPECT_EQ(content.title, "Your privacy");
        // The cut may cost at most three bytes below the cap, and what remains must be an
        // unchanged prefix of the input.
        if (c.body.empty()) {
            EXPECT_LE(content.body.size(), ConsentContent::kMaxTextLength);
            EXPECT_GT(content.body.size(), ConsentContent::kMaxTextLength - 4);
            EXPECT_EQ(longBody.compare(0, content.body.size(), content.body), 0);
            // UTF-8 continuation bytes look like 10xxxxxx, so masking with 0xC0 gives 0x80. The
            // letter used here is C3 AB: a cut between its two bytes would make AB the first
            // dropped byte, and AB & C0 is 80, which fails. A cut before C3 or before the space
            // passes.
            EXPECT_NE(static_cast<unsigned char>(longBody[content.body.size()]) & 0xC0, 0x80)
                << "split a letter";
        } else {
            EXPECT_EQ(content.body, c.body);
        }
        // Fatal on a mismatch, because the loop below indexes both lists by the expected count.
        ASSERT_EQ(content.options.size(), c.options.size());
        for (size_t i = 0; i < c.options.size(); ++i) {
            EXPECT_EQ(content.options[i].title, c.options[i].title);
            EXPECT_EQ(content.options[i].link, c.options[i].link);
            EXPECT_EQ(content.options[i].linkCaption, c.options[i].caption);
            EXPECT_EQ(content.options[i].text, c.options[i].text);
        }
        if (c.log)
            EXPECT_TRUE(log.Contains(c.log));
        else
            EXPECT_EQ(log.Count("[Pangolin SDK]"), 0u);
    }
}

class ConsentScreenTest : public ::testing::Test {
protected:
    // A phone-sized window, so canvas units and screen pixels differ and taps must be mapped.
    void SetUp() override { tu::Screen::Set(540, 960, 320); }
    // The screen size is global state, so it is put back for tests that run later in the same
    // process.
    void TearDown() override { tu::Screen::Set(1080, 1920, tu::Screen::kDefaultDpi); }

    // May be called several times in one test, as the link table does. The new answer replaces the
    // pages, so buttons have to be fetched again afterwards; plays keeps counting across calls.
    ConsentScreen& Shown(const OpenResponse& answer) {
        screen.urls = &opener;
        screen.onPlay = [this] { ++plays; };
        screen.Show(ConsentContent::From(answer));
        canvas.UpdateLayout();
        return screen;
    }

    // Declaration order matters: canvas, events and screen are built inside scene, and opener
    // takes its launcher from launches. All of them are constructed before SetUp sets the screen
    // size, so the layout that counts is the one Shown runs later.
    tu::Scene scene;
    tu::Canvas& canvas = tu::ui::CreateCanvas(scene);
    tu::EventSystem& events = tu::ui::CreateEventSystem(scene);
    ConsentScreen& screen = ConsentScreen::Build(scene, canvas.gameObject());
    LaunchRecorder launches;
    // Opening a link adds an argument list to launches.runs instead of starting a program.
    tu::UrlOpener opener{launches.Launcher()};
    int plays = 0;
};

// Page 0 is the overview and option i owns page i + 1, hence four pages for three options.
TEST_F(ConsentScreenTest, PageButtonsMoveBetweenPages) {
    Shown(ThreeOptions());
    ASSERT_TRUE(screen.gameObject().activeInHierarchy());
    ASSERT_EQ(screen.pageCount(), 4);
    EXPECT_EQ(screen.currentPage(), 0);
    EXPECT_EQ(screen.PageText(0)->text,
              "TwistUp 3D uses your data to improve the game and show relevant ads.");
    EXPECT_EQ(screen.BackButton(0), nullptr);
    const char* titles[] = {"Your privacy", "Personalised ads", "Analytics", "Privacy policy"};
    for (int option = 0; option < 3; ++option) {
        SCOPED_TRACE(titles[option + 1]);
        ASSERT_NE(screen.OptionButton(option), nullptr);
        EXPECT_EQ(OwnText(*screen.OptionButton(option)), titles[option + 1]);
        Tap(events, *screen.OptionButton(option));
        EXPECT_EQ(screen.currentPage(), option + 1);
        // Checks all four titles after the tap, so a page left visible under the new one is
        // caught. Hidden pages keep their text and can still be read.
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(screen.PageTitle(p)->gameObject().activeInHierarchy(), p == option + 1) << "page " << p;
            EXPECT_EQ(screen.PageTitle(p)->text, titles[p]);
        }
        // Returning to page 0 also sets up the next pass, which taps an option row that is
        // reachable only there.
        Tap(events, *screen.BackButton(option + 1));
        EXPECT_EQ(screen.currentPage(), 0);
        EXPECT_TRUE(screen.OptionButton(option)->gameObject().activeInHierarchy());
    }
    EXPECT_EQ(screen.PageText(2)->text, "We count levels played.");
    // Moving between pages must neither count as consent nor open a link.
    EXPECT_EQ(plays, 0);
    EXPECT_TRUE(launches.runs.empty());

    // Play accepts once; the button then stays off until the screen is shown again.
    Tap(events, *screen.PlayButton());
    // Click goes straight to the button without a ray cast, so this second press tests the
    // button's own refusal and not whether something covers it.
    screen.PlayButton()->Click();
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(screen.PlayButton()->interactable);
}

// A refused link costs the option its link button but not its page: page 1 still opens, and
// LinkButton(1) is then null.
TEST_F(ConsentScreenTest, LinkButtonsOpenOnlySafeLinksThroughTheOpener) {
    struct Case {
        std::string link;
        bool button;
    } cases[] = {
        {"https://example.com/privacy?lang=en#top", true},
        {"http://example.com/ads", true},
        {"market://details?id=com.taviro.twistup3d", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://example.com#Intent;end", false},
        {"https://exa mple.com/", false},
        {"https://example.com/$(reboot)\n", true},  // trailing white space trimmed; the rest is one argument
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        launches.runs.clear();
        tu::LogCapture log;
        // The refusal is logged while From reads the answer, inside this call, so the capture has
        // to exist already.
        Shown(Answer({{"Privacy", {{"link", c.link}}}}));
        Tap(events, *screen.OptionButton(0));
        ASSERT_EQ(screen.currentPage(), 1);
        tu::Button* link = screen.LinkButton(1);
        // Compares presence with expectation and stops on a mismatch, since the lines below
        // dereference the button.
        ASSERT_EQ(link != nullptr, c.button);
        if (!c.button) {
            EXPECT_TRUE(log.Contains("link refused"));
            continue;
        }
        EXPECT_EQ(OwnText(*link), "Read more");
        Tap(events, *link);
        // The last kept index plus one is the length to keep. For the $(reboot) link the closing
        // bracket is at index 28, so 29 characters stay and the newline goes.
        std::string trimmed = c.link.substr(0, c.link.find_last_not_of(" \n") + 1);
        ASSERT_EQ(launches.runs.size(), 1u);
        // The link must arrive as one whole argument after the program name, so characters special
        // to a shell stay plain text.
        EXPECT_EQ(launches.runs[0], (std::vector<std::string>{"xdg-open", trimmed}));
    }
    EXPECT_EQ(plays, 0);
}

TEST_F(ConsentScreenTest, EveryButtonIsBigEnoughAndNothingCoversIt) {
    Shown(ThreeOptions());
    for (int page = 0; page < screen.pageCount(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Layout runs again after the switch because the buttons are measured on the page now
        // showing.
        screen.ShowPage(page);
        canvas.UpdateLayout();
        // Play is shared by all pages and is therefore checked on each. The link buttons below
        // exist because ThreeOptions gives every option a link.
        std::vector<tu::Button*> buttons{screen.PlayButton()};
        if (page == 0)
            for (int i = 0; i < 3; ++i) buttons.push_back(screen.OptionButton(i));
        else
            buttons.insert(buttons.end(), {screen.LinkButton(page), screen.BackButton(page)});
        ExpectUsable(scene, buttons);
    }
}

TEST_F(ConsentScreenTest, ALongBodyScrollsAndItsRowsComeIntoReach) {
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "Paragraph " + std::to_string(i) + " of the terms, long enough to wrap once.\n";
    Shown(Answer({{"Ads", {{"link", "https://example.com/ads"}}}}, body));
    tu::Button& row = *screen.OptionButton(0);
    // The ScrollArea sits three levels above the option row. Adding or removing a container in
    // between breaks this climb, and the assertion below reports it.
    auto* area = row.gameObject().parent()->parent()->parent()->GetComponent<tu::ScrollArea>();
    ASSERT_NE(area, nullptr);
    // Far below the fold: the viewport's mask keeps the tap from reaching it.
    EXPECT_NE(tu::Canvas::RaycastTopmost(scene, ScreenCentre(row)),
              row.gameObject().GetComponent<tu::Image>());
    // The tap lands on whatever is at that point, not on the row, so the page must stay at 0.
    Tap(events, row);
    EXPECT_EQ(screen.currentPage(), 0);
    area->SetNormalizedPosition({0, 0});  // scrolled to the end
    // Without a fresh layout the row would still be measured at its place before scrolling.
    canvas.UpdateLayout();
    ExpectUsable(scene, {&row});
    Tap(events, row);
    EXPECT_EQ(screen.currentPage(), 1);
}

}  // namespace
}  // namespace pangolin::loader::testing
