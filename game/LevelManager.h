#pragma once
// Which level the player plays (order list from remote configuration with the repeat rule), building
// it from its snapshot or animated form, taking it down, and the end checks that pass it.
#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "game/Level.h"
#include "game/LoadedLevel.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/pool/BasicPool.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Text.h"

class GameManager;
class LevelOptions;
class Rope;
class Rod;
namespace tu {
class Text;
class RectTransform;
}  // namespace tu

class LevelManager : public tu::Component {
    TU_COMPONENT(LevelManager)
public:
    static constexpr int kRodPoolSize = 9;
    // Told as a level starts being built (the level id): where a replay's attempt begins.
    static inline std::function<void(LevelManager&, int)> OnCreatingLevel;

    GameManager* mGameManager = nullptr;
    tu::Ref<tu::GameObject> mRodTemplate;
    std::vector<tu::Ref<Rope>> RopeTemplates;
    std::vector<tu::Ref<Rope>> MultiHandledRopeTemplates;
    // Assets are shared by every copy of the manager (like engine assets): the map's environment
    // assignment rewrites EnvironmentID in place.
    std::vector<std::shared_ptr<Level>> mLevels;
    std::vector<std::shared_ptr<LoadedLevel>> mLoadedLevels;
    std::vector<std::shared_ptr<LoadedLevel>> MoveABLoadedLevels;
    tu::Ref<tu::Text> LevelText;
    tu::BasicPool mRodPool;
    bool AnimationPlay = false;
    bool IsLocksRemoved = false;
    int32_t repeat_last_level = 0;
    std::vector<tu::Ref<Rope>> Ropes;
    std::vector<tu::Ref<Rod>> Rods;
    tu::Ref<tu::RectTransform> LevelTextReverse, LevelNumberReverse;
    tu::GameObject* mSolver = nullptr;
    bool IsChallenge = false;
    // Order positions of the knot and lock tutorial levels (-1 when not in the order list).
    int KnodeTutorialPosition = -1;
    int LockTutorialPosition = -1;

    // Loads the level assets of a folder (snapshot and animated, by file content) and of its
    // "move_ab" subfolder (the alternative snapshot list). Missing or bad files are logged and absent.
    void LoadLevelAssets(const std::filesystem::path& folder);

    void Initialize(GameManager& gameManager, LevelOptions& levelOptions, tu::GameObject* solver);
    void CreateLevelIndexes(const std::string& levelIndexes);
    int GetLevelIndex(int level) const;
    int GetCurrentLevel(bool withCurrentID) const;
    int GetCurrentLevelID_Index(bool withCurrentID) const;
    int GetLevelID_Index(int level) const;
    std::string LevelID() const;
    const Level* GetLevel(int levelID_index) const;
    const LoadedLevel* GetLoadedLevel(int levelID_index) const;
    LoadedLevel* GetLoadedLevelMutable(int levelID_index);
    std::shared_ptr<GameModeInfo> GetCurrentGameModeInfo(int levelID_index) const;
    void CreateCurrentLevel(int levelID_index);
    void GameOver(bool reset);
    bool CheckGameOver(bool moveHandle);
    bool CheckRodsFinished();
    bool IsLevelLocked() const;
    void RemoveLocks();
    void NextLevel();
    void WriteLevelToText(int level);
    void SetEnvironmentToLevels(int levelInterval);
    void CheckSocialEventLevel(int level);
    void LocalizationChanged(const std::string& oldLocalization);
    void FinishLevelCreated();
    // Gives every rod of the level the stick skin selected last.
    void ApplyStickSkins();

    int CurrentLevel() const { return mCurrentLevel; }
    void SetCurrentLevel(int level) { mCurrentLevel = level; }
    const std::vector<int32_t>& LevelIndexes() const { return mLevelIndexes; }
    bool LevelCreated() const { return mLevelCreated; }

protected:
    void OnStart() override;

private:
    // The level label's left-to-right layout, kept the first time a language changes it so that leaving a
    // right-to-left language puts the label back.
    struct LabelLayout {
        bool saved = false;
        glm::vec2 number{0.0f}, word{0.0f};
        tu::TextAnchor numberAlignment{}, wordAlignment{};
    } mLabelLayout;
    int mCurrentLevel = 0;
    tu::TaskId mBuildTask;
    std::vector<int32_t> mLevelIndexes;
    bool mLevelCreated = false;
};
