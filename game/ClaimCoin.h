#pragma once
// The one-time coin claim: players who were already far into the game when it came get coins by their
// level, once. The controller opens it on start-up while the claim is still open.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Text;
}

class ClaimCoin : public tu::Component {
    TU_COMPONENT(ClaimCoin)
public:
    tu::Ref<tu::Text> levelText;
    tu::Ref<tu::Text> coinText;
    int32_t level = 0;
    int32_t coin = 0;

    // Pays the coins and closes the claim for good.
    void ClaimCoinButton();

protected:
    void OnEnable() override;
};
