/*
 * Reports chosen levels to the attribution service, using a fixed table from level to event token.
 */
#include "services/AttributionEvents.h"

#include "platform/attribution/Attribution.h"

namespace {

struct Milestone {
    int level;
    const char* token;
};
// The event tokens of the attribution account, one per milestone level.
constexpr Milestone kMilestones[] = {
    {5, "q3k8vd"},  {10, "w7n2xa"}, {20, "b5t9ce"}, {30, "m1h6rz"}, {40, "p8j3ug"},  {50, "c4y7lo"},
    {60, "f2s5kq"}, {70, "x9d1wn"}, {80, "g6v4ib"}, {90, "r3e8ty"}, {100, "z7a2hm"},
};

}  // namespace

std::string AttributionEvents::TokenFor(int level) {
    // Only exact levels match: 10 has a token, while 11 yields an empty string, which
    // SendLevelMilestone takes as nothing to send.
    for (const Milestone& m : kMilestones)
        if (m.level == level) return m.token;
    return {};
}

void AttributionEvents::SendLevelMilestone(int level) {
    const std::string token = TokenFor(level);
    if (!token.empty()) tu::attribution::Attribution::Main().TrackEvent(token);
}
