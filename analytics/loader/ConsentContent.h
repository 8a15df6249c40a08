#pragma once
// What the consent screen shows, read from the open answer: a first page with the answer's body text
// and one row per consent option, and one page per option with its details and its web link.
//
// An option's detail record is the service's free-form JSON. The screen reads, where present:
//   "link" (or "url")   the web page the option's link button opens
//   "text"              a paragraph shown above the link
//   "link_text"         the link button's caption
// A record that is a plain string is taken as the link. Links that the URL opener would refuse get no
// button at all, so the player never meets a button that does nothing.
#include <string>
#include <vector>

#include "analytics/OpenResponse.h"

namespace pangolin::loader {

struct ConsentOptionPage {
    std::string title;  // the option's label, also its row caption on the first page
    std::string text;
    std::string link;  // empty: no link button
    std::string linkCaption;
};

struct ConsentContent {
    std::string title;
    std::string body;
    std::vector<ConsentOptionPage> options;  // page i + 1

    // Service text is shown as given, but never more than this much of it, so a broken answer cannot
    // make the screen build thousands of lines.
    static constexpr size_t kMaxTextLength = 4000;

    static constexpr const char* kTitle = "Your privacy";
    static constexpr const char* kFallbackBody =
        "TwistUp 3D uses data to improve the game and to show ads. Tap Play to accept and start.";
    static constexpr const char* kLinkCaption = "Read more";
    static constexpr const char* kBackCaption = "Back";
    static constexpr const char* kPlayCaption = "Play";

    // Options with an empty label are left out; bad links and over-long texts are logged.
    static ConsentContent From(const OpenResponse& answer);
};

}  // namespace pangolin::loader
