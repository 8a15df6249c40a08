#pragma once
#include <cstdint>
#include <string>

// The claim layouts of the level-end screen; remote configuration names them by member name.
enum class claimx3AB : int32_t { coinx3 = 0, no_claimx3 = 1, getx3 = 2 };

inline const char* ToString(claimx3AB v) {
    switch (v) {
        case claimx3AB::coinx3:
            return "coinx3";
        case claimx3AB::no_claimx3:
            return "no_claimx3";
        case claimx3AB::getx3:
            return "getx3";
    }
    return "coinx3";
}
