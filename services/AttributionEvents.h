#pragma once
// Level milestones for the attribution service: one event per milestone level.
#include <string>

class AttributionEvents {
public:
    // Sends the milestone event of level number `level` (5, 10, 20, ..., 100); nothing for other levels.
    static void SendLevelMilestone(int level);
    // The attribution account's event token for a milestone level; empty for other levels.
    static std::string TokenFor(int level);
};
