#pragma once
// What a rewarded video pays for. The numbers are fixed: they travel in analytics and saved state.
enum class RewardedAdsType {
    LEVEL_PASS = 0,
    GET_3X_COIN = 1,
    STORE_COIN = 2,
    OPEN_GIFT = 3,
    UNLOCK = 4,
    CHALLENGE_RETRY = 5,
    FAIL_RETRY_3_MOVES = 6,
    GET_X1_CHESTKEY = 7,
};

const char* RewardedAdsTypeName(RewardedAdsType type);
