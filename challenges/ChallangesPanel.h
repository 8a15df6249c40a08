#pragma once
// The challenge catalogue: one card per challenge level, in panel order, with its cost from the remote
// list. As a scene object it is the panel the menu opens; while it is open the banner stays hidden.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "challenges/ChallangeItem.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

class LevelManager;

class ChallangesPanel : public tu::Component {
    TU_COMPONENT(ChallangesPanel)
public:
    // The challenge levels' level-id indexes in panel order (set in the scene).
    std::vector<int32_t> Challanges;
    std::vector<std::shared_ptr<ChallangeItem>> ChallengeItems;
    tu::Ref<tu::GameObject> TapToStart, StoreButton, ChallengesButton;
    // The menu's title, hidden too: the panel's own heading takes its place.
    tu::Ref<tu::GameObject> MenuTitle;
    // Rebuilds the cards' looks; makes the video retry buttons of the cards in view interactable or not
    // (both set by the panel's screen).
    std::function<void()> RefreshCards;
    std::function<void(bool)> SetFailRetryButtonsInteractable;

    // Builds the cards from Challanges and the remote cost list. A cost list shorter than the level
    // list, or a piece that is not a number, is a configuration fault: the cards it cannot cost are
    // left out and the fault is logged.
    void Initialize();
    ChallangeItem* GetChallengeWithLevel() const;
    ChallangeItem* GetChallengeWithLevel(int level) const;
    int IndexOf(const ChallangeItem* item) const;
    // Index of the card the panel opens on: the last reachable one, clamped to keep three in view.
    int GridStart() const;

    // The challenge levels among the loaded levels ("Challenge1", "Challenge2", ...), by number.
    static std::vector<int32_t> ChallengeLevelsOf(const LevelManager& levels);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    tu::Task WaitForVideo();
    bool mVideoReady = false;  // as the retry buttons last showed it
};

// Splits "250,500,..." into numbers; false when a piece is not a decimal integer.
bool ParseChallengeCosts(const std::string& text, std::vector<int>& out);
