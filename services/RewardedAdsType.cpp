/*
 * Maps each reward type to its enumerator's spelling, as a string literal the caller must not
 * free.
 */
#include "services/RewardedAdsType.h"

const char* RewardedAdsTypeName(RewardedAdsType type) {
    switch (type) {
        case RewardedAdsType::LEVEL_PASS:
            return "LEVEL_PASS";
        case RewardedAdsType::GET_3X_COIN:
            return "GET_3X_COIN";
        case RewardedAdsType::STORE_COIN:
            return "STORE_COIN";
        case RewardedAdsType::OPEN_GIFT:
            return "OPEN_GIFT";
        case RewardedAdsType::UNLOCK:
            return "UNLOCK";
        case RewardedAdsType::CHALLENGE_RETRY:
            return "CHALLENGE_RETRY";
        case RewardedAdsType::FAIL_RETRY_3_MOVES:
            return "FAIL_RETRY_3_MOVES";
        case RewardedAdsType::GET_X1_CHESTKEY:
            return "GET_X1_CHESTKEY";
    }
    // Reached only by a number that matches no enumerator, such as 8 cast to the type.
    return "UNKNOWN";
}
