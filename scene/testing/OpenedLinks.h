#pragma once
// The links the game hands to its URL opener while this lives, caught at the launcher: they have passed
// the opener's checks as in the real game, but no browser or store app starts. The real launcher comes
// back at the end.
#include <string>
#include <vector>

#include "platform/urls/UrlOpener.h"

namespace scenetest {

class OpenedLinks {
public:
    OpenedLinks() {
        tu::UrlOpener::Global().SetLauncher([this](const std::vector<std::string>& argv) {
            links.push_back(argv.back());
            return true;
        });
    }
    ~OpenedLinks() { tu::UrlOpener::Global().SetLauncher(tu::UrlOpener::SpawnDetached); }
    OpenedLinks(const OpenedLinks&) = delete;
    OpenedLinks& operator=(const OpenedLinks&) = delete;

    std::vector<std::string> links;  // oldest first
};

}  // namespace scenetest
