/*
 * Turns the remote cost text and the scene's list of challenge levels into cards, finds cards by
 * level or position, and drives the panel while it is open. Initialize must run before the lookups
 * have anything to find; it also registers the reached state, which holds the challenge being
 * played. On opening, the menu's own controls and the banner are hidden, and closing brings them
 * back. In between, Update and WaitForVideo share mVideoReady: one notices that a video was lost,
 * the other that a new one arrived, and both tell the screen through its callback.
 */
#include "challenges/ChallangesPanel.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "challenges/ChallengeStates.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/LevelProgression.h"
#include "game/TapToStartState.h"
#include "platform/log/Log.h"
#include "platform/tasks/TaskScheduler.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

// A blank or missing piece fails as well, so "", "5,," and "5," are all refused. On failure out
// still holds the numbers read before the bad piece, so a caller must not use it then.
bool ParseChallengeCosts(const std::string& text, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    // The <= lets a trailing comma yield one last empty piece, which is refused. After the final
    // piece start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string piece = text.substr(start, comma - start);
        // For a piece of blanks alone the search gives npos and the whole piece is erased; the
        // next search then gives npos too, and npos + 1 wraps to 0, which is a valid position in
        // an empty string.
        piece.erase(0, piece.find_first_not_of(" \t"));
        piece.erase(piece.find_last_not_of(" \t") + 1);
        int value = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character it cannot use, so end must be checked or "12x"
        // would pass as 12. A number too large for int comes back through ec.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || value < 0)
            return false;
        out.push_back(value);
        start = comma + 1;
    }
    return true;
}

std::vector<int32_t> ChallangesPanel::ChallengeLevelsOf(const LevelManager& levels) {
    // Pairs put the number first, so sorting compares numbers rather than text and "Challenge10"
    // follows "Challenge2"; equal numbers fall back to the level id.
    std::vector<std::pair<int, int32_t>> found;
    for (const auto& level : levels.mLoadedLevels) {
        if (!level || level->name.rfind("Challenge", 0) != 0) continue;
        // 9 is the length of "Challenge". A name with nothing after it, or with anything but an
        // integer there, is skipped.
        const std::string number = level->name.substr(9);
        int n = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (number.empty() || ec != std::errc() || end != number.data() + number.size()) continue;
        found.push_back({n, level->GameModeInfo.LevelID_Index});
    }
    std::sort(found.begin(), found.end());
    std::vector<int32_t> ids;
    for (auto& [n, id] : found) ids.push_back(id);
    return ids;
}

void ChallangesPanel::Initialize() {
    ChallengeItems.clear();
    std::vector<int> costs;
    if (!ParseChallengeCosts(PangolinConnection::GetChallengesCosts(), costs)) {
        tu::Log::Error("challenge_level_costs is not a list of numbers; using the built-in costs");
        // This second parse clears whatever the failed one left in costs.
        ParseChallengeCosts(PangolinConnection::DefaultChallengesCosts, costs);
    }
    GameManager* gm = GameManager::Instance;
    if (gm && gm->GameStateMachine && gm->GameStateMachine->ChallengeReachedState)
        if (auto* reached =
                gm->GameStateMachine->ChallengeReachedState->GetComponent<ChallengeReachedState>())
            reached->Register();
    for (size_t i = 0; i < Challanges.size(); ++i) {
        // Costs match levels by position, so the first missing one ends the list; surplus costs
        // are ignored.
        if (i >= costs.size()) {
            tu::Log::Error("challenge_level_costs has ", costs.size(), " costs for ", Challanges.size(),
                           " challenges; the rest are left out");
            break;
        }
        auto item = std::make_shared<ChallangeItem>();
        const LoadedLevel* level =
            gm && gm->LevelManager ? gm->LevelManager->GetLoadedLevel(Challanges[i]) : nullptr;
        // Unlock levels follow from the position: card 0 opens after level 10, card 2 after level
        // 30.
        item->SetData(level ? level->Icon : std::string(), Challanges[i], 10 * int(i + 1), costs[i]);
        item->Panel = this;
        ChallengeItems.push_back(std::move(item));
    }
}

ChallangeItem* ChallangesPanel::GetChallengeWithLevel() const {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return nullptr;
    // CurrentLevel() counts from zero, so index 9 finds the card whose UnlockLevel is 10.
    return GetChallengeWithLevel(gm->LevelManager->CurrentLevel() + 1);
}

ChallangeItem* ChallangesPanel::GetChallengeWithLevel(int level) const {
    for (const auto& item : ChallengeItems)
        if (item->UnlockLevel == level) return item.get();
    return nullptr;
}

int ChallangesPanel::IndexOf(const ChallangeItem* item) const {
    for (size_t i = 0; i < ChallengeItems.size(); ++i)
        if (ChallengeItems[i].get() == item) return int(i);
    return -1;
}

// Relies on the cards standing in rising unlock order, so that the card before the first locked
// one is the last reachable. With seven cards and three reachable, the first locked index is 3 and
// the result 2; with none locked, val stays 7 and is clamped to 4.
int ChallangesPanel::GridStart() const {
    int val = int(ChallengeItems.size());
    for (size_t i = 0; i < ChallengeItems.size(); ++i)
        if (ChallengeItems[i]->IsLevelLocked()) {
            val = int(i) - 1;
            break;
        }
    // With fewer than three cards the difference is negative; std::clamp needs its upper bound no
    // lower than 0.
    const int last = std::max(0, int(ChallengeItems.size()) - 3);
    return std::clamp(val, 0, last);
}

namespace {
void SetActive(const tu::Ref<tu::GameObject>& o, bool v) {
    if (o) o->SetActive(v);
}
AdManager* Ads() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->AdManager ? gm->AdManager.get() : nullptr;
}
bool VideoReady() {
    AdManager* ads = Ads();
    return ads && ads->IsRewardedReady;
}
}  // namespace

// A panel opened before a video has loaded would keep its retry buttons dead until it is reopened.
tu::Task ChallangesPanel::WaitForVideo() {
    co_await tu::WaitUntil([] { return VideoReady(); });
    mVideoReady = true;
    if (SetFailRetryButtonsInteractable) SetFailRetryButtonsInteractable(true);
}

void ChallangesPanel::OnEnable() {
    if (GameManager* gm = GameManager::Instance; gm && gm->TapToStartState)
        gm->TapToStartState->SetActiveLevelProgression(false);
    SetActive(TapToStart, false);
    SetActive(StoreButton, false);
    SetActive(ChallengesButton, false);
    SetActive(MenuTitle, false);
    if (AdManager* ads = Ads()) ads->ShowHideBanner(false, true);
    if (RefreshCards) RefreshCards();
    mVideoReady = VideoReady();
    if (!mVideoReady) tu::Tasks::Start(*this, WaitForVideo());
}

void ChallangesPanel::Update() {
    // Repeated on every update, so a banner shown by other code while the panel is open is hidden
    // again.
    if (AdManager* ads = Ads()) ads->ShowHideBanner(false, true);
    // A retry video closed early takes the ready one with it: the buttons wait for the next.
    if (mVideoReady && !VideoReady()) {
        // Cleared before the wait starts, so the following updates do not start another one for
        // the same lost video.
        mVideoReady = false;
        if (SetFailRetryButtonsInteractable) SetFailRetryButtonsInteractable(false);
        tu::Tasks::Start(*this, WaitForVideo());
    }
}

void ChallangesPanel::OnDisable() {
    // The level progression is left to its own CheckActive, while the four menu objects below are
    // switched on outright.
    if (GameManager* gm = GameManager::Instance;
        gm && gm->TapToStartState && gm->TapToStartState->LevelProgression)
        gm->TapToStartState->LevelProgression->CheckActive();
    SetActive(TapToStart, true);
    SetActive(StoreButton, true);
    SetActive(ChallengesButton, true);
    SetActive(MenuTitle, true);
    if (AdManager* ads = Ads()) ads->ShowHideBanner(true, true);
}
