#pragma once
// One store item the player does not own yet: its page type, id and icon.
#include <string>

#include "economy/PageName.h"

struct AvailableItem {
    PageName name = PageName::ROPES;
    int id = 0;
    std::string sprite;
};
