/*
 * Converts page types to names and back, the reverse lookup comparing with the forward switch.
 */
#include "economy/PageName.h"

std::string_view PageNameToString(PageName type) {
    switch (type) {
        case PageName::ROPES:
            return "ROPES";
        case PageName::ENVIRONMENTS:
            return "ENVIRONMENTS";
        case PageName::STICKS:
            return "STICKS";
    }
    return {};
}

std::optional<PageName> PageNameFromString(std::string_view name) {
    // A new page type must join this list, or its name finds nothing.
    for (PageName p : {PageName::ROPES, PageName::ENVIRONMENTS, PageName::STICKS})
        if (PageNameToString(p) == name) return p;
    return std::nullopt;
}
