/*
 * Turns a progress number into a built level and takes it down again. Progress becomes a position
 * in the order list, the position a level id, and the id selects an asset that fills Ropes and
 * Rods through a LevelBuildContext. LoadLevelAssets must run before Initialize, which may swap in
 * the alternative snapshot list and sets the solver, pool and controller that CreateCurrentLevel
 * hands on. A build ends in FinishLevelCreated; GameOver empties both lists. Progress and
 * positions count from 0, the order text and the label from 1.
 */
#include "game/LevelManager.h"

#include <algorithm>
#include <charconv>

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "economy/SkinManager.h"
#include "economy/Store.h"
#include "game/EnvironmentManager.h"
#include "game/GameManager.h"
#include "game/LevelAssets.h"
#include "game/LevelOptions.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "platform/core/Scene.h"
#include "platform/localization/Localization.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/TutorialManager.h"
#include "services/PangolinConnection.h"

namespace {
// Bounds the subtraction loop in GetLevelIndex. With 100 levels and a repeat of 1, level 10100 is
// still at 100 after 10000 rounds, so it falls back to position 99.
constexpr int kMaxRepeatRounds = 10000;

// Progress as stored, counted from 0. It can differ from mCurrentLevel, which NextLevel advances
// in memory only.
int SavedLastLevel() {
    return PlayerPreferences::Prefs().GetInt(PreferenceKeys::LastLevel, 0);
}
}  // namespace

void LevelManager::LoadLevelAssets(const std::filesystem::path& folder) {
    // Only the heads of snapshot levels are read now; a level's rods and ropes are read when it is built.
    LevelAssets::Catalogue main = LevelAssets::ReadFolder(folder, LevelAssets::Depth::Heads);
    mLoadedLevels.clear();
    mLevels.clear();
    for (auto& l : main.loadedLevels) mLoadedLevels.push_back(std::make_shared<LoadedLevel>(std::move(l)));
    for (auto& l : main.levels) mLevels.push_back(std::make_shared<Level>(std::move(l)));
    MoveABLoadedLevels.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "move_ab", ec)) {
        LevelAssets::Catalogue alt = LevelAssets::ReadFolder(folder / "move_ab", LevelAssets::Depth::Heads);
        for (auto& l : alt.loadedLevels)
            MoveABLoadedLevels.push_back(std::make_shared<LoadedLevel>(std::move(l)));
    }
    tu::Log::Info("Loaded ", mLoadedLevels.size(), " snapshot levels, ", mLevels.size(),
                  " animated levels and ", MoveABLoadedLevels.size(), " move-level variants from ",
                  folder.string());
}

void LevelManager::Initialize(GameManager& gameManager, LevelOptions&, tu::GameObject* solver) {
    if (gameManager.MoveLevelsAB) mLoadedLevels = MoveABLoadedLevels;
    Rod::OutlineValue = 5.0f;
    CreateLevelIndexes(PangolinConnection::GetLevelIDs());
    // Zero switches repeating off. A negative value would make the subtraction in GetLevelIndex
    // count upwards, hence the lower bound.
    repeat_last_level = std::clamp(PangolinConnection::GetRepeatLastLevel(), 0, 40);
    AnimationPlay = PangolinConnection::GetAnimationPlay();
    if (mRodTemplate)
        mRodPool = tu::BasicPool(*mRodTemplate, solver, kRodPoolSize);
    else
        tu::Log::Error("LevelManager has no rod template; levels will have no rods");
    mSolver = solver;
    mGameManager = &gameManager;
    mCurrentLevel = SavedLastLevel();
}

// Turns comma-separated level numbers, counted from 1, into ids counted from 0: "3, x,7" gives 2
// and 6 and a warning for x. Duplicates are kept. The tutorial positions are looked up in the new
// list, so they are renewed with it.
void LevelManager::CreateLevelIndexes(const std::string& levelIndexes) {
    std::vector<int32_t> ids;
    size_t start = 0;
    while (start <= levelIndexes.size()) {
        size_t end = levelIndexes.find(',', start);
        if (end == std::string::npos) end = levelIndexes.size();
        std::string_view piece(levelIndexes.data() + start, end - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        int value = 0;
        auto [ptr, err] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (err == std::errc() && ptr == piece.data() + piece.size() && value >= 1)
            ids.push_back(value - 1);
        else
            tu::Log::Warning("level_index: \"", std::string(piece), "\" is not a level number; skipped");
        start = end + 1;
    }
    if (ids.empty()) {
        tu::Log::Error("level_index names no level; using the built-in order");
        // The comparison stops endless recursion should the built-in text itself yield no ids; the
        // order list is then left empty.
        if (levelIndexes != PangolinConnection::DefaultLevelIDs)
            return CreateLevelIndexes(PangolinConnection::DefaultLevelIDs);
    }
    mLevelIndexes = std::move(ids);
    auto positionOf = [&](int id) {
        auto it = std::find(mLevelIndexes.begin(), mLevelIndexes.end(), id);
        return it == mLevelIndexes.end() ? -1 : int(it - mLevelIndexes.begin());
    };
    // These are ids, not level numbers: 6 is written as 7 in the order text, 71 as 72.
    KnodeTutorialPosition = positionOf(6);
    LockTutorialPosition = positionOf(71);
    TutorialManager::KnodeTutorialIndex = KnodeTutorialPosition;
    TutorialManager::LockTutorialIndex = LockTutorialPosition;
}

// Maps progress, which may run past the list, onto a position. Past the end, repeat_last_level is
// subtracted until the result fits: with L = 100 and a repeat of 40, level 145 becomes 105, then
// 65. If a step lands below 0, as with L = 10, level 12 and a repeat of 40, the last position is
// used. With no levels the result is 0, so callers must still cope with a missing asset.
int LevelManager::GetLevelIndex(int level) const {
    int L = int(std::min(mLoadedLevels.size(), mLevelIndexes.size()));
    if (level < 0) level = 0;
    if (level < L) return level;
    if (L == 0) return 0;
    int r = level;
    for (int i = 0; i < kMaxRepeatRounds && r >= L && repeat_last_level > 0; ++i) r -= repeat_last_level;
    // With nothing to repeat (or a stuck loop) the player stays on the last level of the list.
    if (r >= L || r < 0) return L - 1;
    return r;
}

int LevelManager::GetCurrentLevel(bool withCurrentID) const {
    return GetLevelIndex(withCurrentID ? mCurrentLevel : SavedLastLevel());
}

namespace {
// Gives the id at position p, or p itself when p is outside the list or the id is not below the
// asset count. With order {4, 9} and 5 assets, position 0 gives 4 and position 1 gives 1. Only the
// count is tested, so a gap in the ids still ends in a failed lookup.
int IdOfPosition(const std::vector<int32_t>& order, size_t assets, int p) {
    if (p < 0 || p >= int(order.size())) return p;
    int id = order[size_t(p)];
    if (id < 0 || id + 1 > int(assets)) return p;
    return id;
}
}  // namespace

int LevelManager::GetCurrentLevelID_Index(bool withCurrentID) const {
    return IdOfPosition(mLevelIndexes, mLoadedLevels.size(), GetCurrentLevel(withCurrentID));
}

int LevelManager::GetLevelID_Index(int level) const {
    return IdOfPosition(mLevelIndexes, mLoadedLevels.size(), GetLevelIndex(level - 1));
}

std::string LevelManager::LevelID() const {
    const LoadedLevel* l = GetLoadedLevel(GetCurrentLevelID_Index(true));
    return l ? l->name : std::string();
}

// Matches the id stored in the asset, not its place in the vector; with duplicate ids the first
// wins. The pointer stays owned by mLevels, so it must not be kept across a reload.
const Level* LevelManager::GetLevel(int id) const {
    for (auto& l : mLevels)
        if (l && l->GameModeInfo.LevelID_Index == id) return l.get();
    return nullptr;
}

const LoadedLevel* LevelManager::GetLoadedLevel(int id) const {
    for (auto& l : mLoadedLevels)
        if (l && l->GameModeInfo.LevelID_Index == id) return l.get();
    return nullptr;
}

LoadedLevel* LevelManager::GetLoadedLevelMutable(int id) {
    return const_cast<LoadedLevel*>(GetLoadedLevel(id));
}

// Never returns null. The result is an object of its own rather than a pointer into the asset.
std::shared_ptr<GameModeInfo> LevelManager::GetCurrentGameModeInfo(int id) const {
    const GameModeInfo* source = nullptr;
    if (AnimationPlay) {
        if (const Level* l = GetLevel(id)) source = &l->GameModeInfo;
    } else if (const LoadedLevel* l = GetLoadedLevel(id)) {
        source = &l->GameModeInfo;
    }
    if (!source) {
        tu::Log::Warning("Level id ", id, " has no asset; it is played without a limit");
        return std::make_shared<GameModeInfo>(int32_t(GameModes::DIFFICULTY), 0, id);
    }
    return std::make_shared<GameModeInfo>(GameModeInfo::FreshCopy(*source));
}

// The id chooses the asset, while mCurrentLevel supplies the number on the label. Ropes and Rods
// are not emptied here; GameOver does that. mLevelCreated stays false until FinishLevelCreated,
// which a build reaches through onFinished.
void LevelManager::CreateCurrentLevel(int id) {
    if (OnCreatingLevel) OnCreatingLevel(*this, id);
    if (mSolver)
        if (auto* solver = mSolver->GetComponent<RopeSolver>()) solver->SetEnabled(true);
    WriteLevelToText(mCurrentLevel);
    if (mGameManager && mGameManager->TutorialManager) mGameManager->TutorialManager->ResetObjects();
    mLevelCreated = false;

    LevelBuildContext c;
    c.gameManager = mGameManager;
    c.ropes = &Ropes;
    c.rods = &Rods;
    c.ropeTemplates = &RopeTemplates;
    c.multiHandledRopeTemplates = &MultiHandledRopeTemplates;
    c.solver = mSolver;
    c.rodPool = &mRodPool;
    c.isLocksRemoved = IsLocksRemoved;
    c.onFinished = [self = tu::Ref<LevelManager>(this)] {
        if (self) self->FinishLevelCreated();
    };
    c.buildTask = &mBuildTask;

    if (AnimationPlay) {
        const Level* level = GetLevel(id);
        if (!level && !mLevels.empty()) {
            tu::Log::Error("Animated level id ", id, " is absent; building ", mLevels.front()->name,
                           " instead");
            level = mLevels.front().get();
        }
        if (level) {
            level->CreateLevel(c);
            return ApplyStickSkins();
        }
    } else {
        // Snapshot entries may hold only their heads until now, so Complete reads the rest from
        // the file. A failed read yields null and is handled like an absent level, by trying the
        // first entry.
        auto ready = [](LoadedLevel* l) { return l && LevelAssets::Complete(*l) ? l : nullptr; };
        const LoadedLevel* level = ready(GetLoadedLevelMutable(id));
        if (!level && !mLoadedLevels.empty()) {
            tu::Log::Error("Level id ", id, " is absent; building ", mLoadedLevels.front()->name, " instead");
            level = ready(mLoadedLevels.front().get());
        }
        if (level) {
            level->LoadLevel(c);
            return ApplyStickSkins();
        }
    }
    tu::Log::Error("No level assets at all; the level is empty");
    // No build will call onFinished here, so the level is finished directly; otherwise
    // mLevelCreated would stay false.
    FinishLevelCreated();
}

void LevelManager::ApplyStickSkins() {
    SkinManager* skins = mGameManager ? mGameManager->SkinManager.get() : nullptr;
    if (!skins) return;
    for (auto& rod : Rods)
        if (rod) skins->SetStickActive(*rod);
}

void LevelManager::FinishLevelCreated() {
    if (!IsChallenge && mGameManager && mGameManager->TutorialManager) {
        const bool menuShowing =
            mGameManager->TapToStartState && mGameManager->TapToStartState->gameObject().activeInHierarchy();
        if (!menuShowing) mGameManager->TutorialManager->CheckTutorialLevelStart(mCurrentLevel);
    }
    // Cleared only after the test above has read it. The flag holds for one build, so the next
    // level gets its tutorial check again unless it is set anew.
    IsChallenge = false;
    mLevelCreated = true;
    // The calendar starts once the first level has been passed.
    if (mGameManager && mCurrentLevel != 0) mGameManager->InitializeDailyRewards();
    if (mGameManager && mGameManager->RopeController) mGameManager->RopeController->CheckRodColors();
    if (mGameManager) mGameManager->ShowUnlockButton();
}

// Takes the level down. Without reset, nothing happens while the tap-to-start menu is open, unless
// StartState has CreateLevel set; reset skips that test.
void LevelManager::GameOver(bool reset) {
    if (!reset && mGameManager && mGameManager->IsTapToStartOpen &&
        !(mGameManager->StartState && mGameManager->StartState->CreateLevel))
        return;
    // Stopped first, so that the task cannot add to the lists after they are emptied.
    if (mBuildTask) {
        tu::Tasks::Stop(mBuildTask);
        mBuildTask = {};
    }
    // Rods are only switched off, because they come from mRodPool and can be used again; ropes are
    // destroyed.
    for (auto& rod : Rods)
        if (rod) rod->gameObject().SetActive(false);
    for (auto& rope : Ropes)
        if (rope) rope->scene().Destroy(rope->gameObject());
    Rods.clear();
    Ropes.clear();
}

// An empty list, or one of null refs, counts as finished.
bool LevelManager::CheckRodsFinished() {
    bool all = true;
    for (auto& rod : Rods)
        if (rod && !rod->IsColorFinished()) all = false;
    return all;
}

bool LevelManager::CheckGameOver(bool moveHandle) {
    if (!CheckRodsFinished()) return false;
    if (moveHandle && mGameManager && mGameManager->RopeController)
        mGameManager->RopeController->HandleMove();
    if (mGameManager) mGameManager->LevelPassed(true, true, 1.5f);
    return true;
}

// Judges the saved level, not mCurrentLevel. A level without an asset counts as unlocked.
bool LevelManager::IsLevelLocked() const {
    if (IsLocksRemoved) return false;
    int id = GetCurrentLevelID_Index(false);
    if (AnimationPlay) {
        const Level* l = GetLevel(id);
        return l && l->IsLevelLocked();
    }
    const LoadedLevel* l = GetLoadedLevel(id);
    return l && l->IsLevelLocked();
}

// The flag outlives this set of rods: CreateCurrentLevel passes it to later builds until NextLevel
// clears it.
void LevelManager::RemoveLocks() {
    IsLocksRemoved = true;
    for (auto& rod : Rods)
        if (rod) rod->SetLockedHandles(false);
}

void LevelManager::NextLevel() {
    IsLocksRemoved = false;
    ++mCurrentLevel;
}

void LevelManager::WriteLevelToText(int level) {
    if (LevelText) LevelText->text = std::to_string(level + 1);
}

// A negative interval sets EnvironmentID to -1 for the levels in the order list. The level objects
// are shared, so the change is seen by every manager holding them.
void LevelManager::SetEnvironmentToLevels(int levelInterval) {
    if (levelInterval < 0) {
        for (int n = 1; n <= int(mLevelIndexes.size()); ++n)
            if (LoadedLevel* l = GetLoadedLevelMutable(GetLevelID_Index(n))) l->EnvironmentID = -1;
    }
    if (levelInterval < 0) return;
    // The map groups levels into environments: the store stops selling them, and each run of
    // `levelInterval` levels gets the next environment item, round again after the last.
    // An environment item's id is its index in the environment list; without a store page to read
    // them from, the environments themselves are the items.
    std::vector<int> ids;
    if (const InventoryItemList* page =
            mGameManager && mGameManager->Store ? mGameManager->Store->DisablePage(1) : nullptr)
        for (const InventoryItem& item : page->itemList) ids.push_back(item.ItemID);
    if (ids.empty() && mGameManager && mGameManager->EnvironmentManager)
        for (size_t i = 0; i < mGameManager->EnvironmentManager->EnvorimentInfo.size(); ++i)
            ids.push_back(int(i));
    if (ids.empty()) {
        tu::Log::Warning("The level map groups environments but there are no environments");
        return;
    }
    for (int n = 1; n <= int(mLevelIndexes.size()); ++n) {
        const int i = n - 1;
        // With an interval of 5 and ids {2, 4, 7}, levels 1 to 5 get 2, level 6 gets 4, and level
        // 16 gives 15 / 5 = 3, 3 % 3 = 0, so 2 again. An interval of zero gives every level the
        // first id and avoids dividing by zero.
        const size_t index = size_t(levelInterval == 0 ? 0 : i / levelInterval) % ids.size();
        if (LoadedLevel* l = GetLoadedLevelMutable(GetLevelID_Index(n))) l->EnvironmentID = ids[index];
    }
}

void LevelManager::CheckSocialEventLevel(int level) {
    static constexpr int kMilestones[] = {30, 50, 70, 90, 110, 130, 150};
    if (std::find(std::begin(kMilestones), std::end(kMilestones), level) != std::end(kMilestones))
        tu::Log::Info("Social app event level", level);
}

// Mirrors the level label for the languages listed below and restores it for others. The argument
// is ignored; the current language is asked for instead.
void LevelManager::LocalizationChanged(const std::string&) {
    const std::string& language = tu::Localization::Main().CurrentLanguage();
    bool numberFirst =
        language == "Macarca" || language == "İbranice" || language == "Arabic" || language == "Farsca";
    if (!LevelText) return;
    auto* numberRect = LevelText->gameObject().GetComponent<tu::RectTransform>();
    tu::Text* word = nullptr;
    tu::RectTransform* wordRect = nullptr;
    if (LevelText->gameObject().childCount() > 0) {
        tu::GameObject& w = LevelText->gameObject().GetChild(0);
        word = w.GetComponent<tu::Text>();
        wordRect = w.GetComponent<tu::RectTransform>();
    }
    LabelLayout& ltr = mLabelLayout;
    if (!numberFirst) {
        // Back from a right-to-left language: the label reads left to right again.
        if (!ltr.saved) return;
        LevelText->alignment = ltr.numberAlignment;
        if (numberRect) numberRect->SetAnchoredPosition(ltr.number);
        if (word) word->alignment = ltr.wordAlignment;
        if (wordRect) wordRect->SetAnchoredPosition(ltr.word);
        return;
    }
    // Saved only once: going from one right-to-left language to another would otherwise store the
    // mirrored layout as the one to restore.
    if (!ltr.saved) {
        ltr.saved = true;
        ltr.numberAlignment = LevelText->alignment;
        if (numberRect) ltr.number = numberRect->anchoredPosition();
        if (word) ltr.wordAlignment = word->alignment;
        if (wordRect) ltr.word = wordRect->anchoredPosition();
    }
    LevelText->alignment = tu::TextAnchor::MiddleRight;
    if (numberRect && LevelNumberReverse)
        numberRect->SetAnchoredPosition(LevelNumberReverse->anchoredPosition());
    if (word) word->alignment = tu::TextAnchor::MiddleLeft;
    if (wordRect && LevelTextReverse) wordRect->SetAnchoredPosition(LevelTextReverse->anchoredPosition());
}

void LevelManager::OnStart() {
    LocalizationChanged("");
}
