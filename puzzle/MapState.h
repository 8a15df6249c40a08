#pragma once
// The level map between levels: a vertical, scrolling window of level icons along a winding path, with
// passed levels marked, challenge and gift-chest levels, levels grouped by eight into environments
// (their own icon colour and scenery picture), a faked perspective above a reference line, and the
// you-are-here marker moving from the level just passed to the next one. Shown once per level number
// in a run of the app, before the tap-to-start screen, when remote configuration switches it on.
//
// Layout contract with the scene: the icons and the environment pictures are children of the content
// (MapItemParent), anchored at its bottom-left corner; the content is anchored at the bottom of the
// scroll viewport with its pivot at its bottom; the two reference rectangles are anchored at the bottom
// of that viewport too. Heights below are all measured in that viewport, from its bottom.
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/pool/BasicPool.h"
#include "platform/statemachine/StateMachine.h"
#include "puzzle/MapOpenState.h"

class MapItem;
namespace tu {
class Image;
class RectTransform;
}  // namespace tu

class MapState : public tu::State {
    TU_COMPONENT(MapState)
public:
    // A curve over one period of the path, 0 to 1, through its keys (time, value), smoothly.
    struct Curve {
        std::vector<glm::vec2> keys;
        float Evaluate(float t) const;
    };

    static inline ::MapOpenState MapOpenState = ::MapOpenState::no_map;
    static inline bool IsMapRemotelyOpen = false;

    // Scene values.
    std::vector<tu::Ref<tu::Image>> EnvironmentBgs;
    std::vector<glm::vec4> EnvironmentIconColors;
    std::vector<glm::vec4> EnvironmentBackgroundColors;
    tu::Ref<tu::RectTransform> ViewRefPoint, ViewRefPoint2;
    tu::Ref<tu::GameObject> YouAreHere;
    tu::Ref<tu::GameObject> YouAreHereTemplate;
    float MoveNextSpeed = 0.6f;
    tu::Ref<tu::GameObject> ChestTemplate;
    tu::Ref<tu::GameObject> ChestParent;
    tu::Ref<tu::GameObject> IconTemplate;
    tu::Ref<tu::RectTransform> MapItemParent;
    std::string NormalLevel = "circle", ChallengeLevel = "star";
    glm::vec4 PassedColor{0.24f, 0.81f, 0.43f, 1.0f};
    int CurveOneTurnItemCoun = 8;
    int BackFromCurrent = 30;
    int FrontFromCurrent = 30;
    int StartLevelDifference = 3;
    std::vector<Curve> MapItemDistributionCurves;
    float ExpandOnY = 1.5f;
    float MapItemYOffset = 85.0f;
    float ContentYOffset = 50.0f;
    float YLevelCountExpand = 1.0f;
    float MapYoffset = -700.0f;
    float Side = 0.0f, OtherSide = 800.0f;
    float YDistance = 1650.0f;
    tu::Ref<tu::Image> EnvironmentBg;

    // Set by Initialize and per show.
    tu::Ref<tu::GameObject> mNextState;
    int mChestLevelInterval = 0;
    int mChallengeLevelInterval = 10;
    float mContentDefaultHeight = 0.0f, mContentWidth = 0.0f, mContentHeight = 0.0f;
    glm::vec3 mLastContentPosition{0.0f};
    std::function<void(int)> EnvironmentLevelSetting;
    std::vector<int> mShownLevels;
    bool mMoveNext = false;
    tu::BasicPool mChestPool, mMapItemPool;

    const std::vector<tu::Ref<tu::GameObject>>& Chests() const { return mChests; }
    const std::vector<tu::Ref<MapItem>>& MapItems() const { return mMapItemList; }
    // The icon of a shown level number, or none.
    MapItem* ItemOfLevel(int level) const;
    // The environment index of a level number's group.
    int EnvironmentOfLevel(int level) const;

    void Initialize(int chestLevelInterval, int challengeLevelInterval,
                    std::function<void(int)> environmentLevelSetting);
    // `currentLevel` is the 1-based number of the next level to play. False when the map was already
    // shown for it in this run.
    bool ShowMapState(tu::GameObject& nextState, int currentLevel);
    void NextState();
    void ScrollRect_OnValueChanged(glm::vec2 pos);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetLevels();
    void CreateMap(int currentLevel, int startLevel, int levelCount);
    void SetEnvironment(int startLevel, int levelCount);
    void SetBackgroundColor();
    void DynamicPerspective();
    void SetPerspective(const std::vector<tu::RectTransform*>& elements, float ratio, float d, float refY);
    void MoveMarkerTo(MapItem& item);
    float ViewY(tu::RectTransform& element) const;
    float RefY(const tu::Ref<tu::RectTransform>& ref) const;
    glm::vec3 ContentPosition() const;

    std::vector<tu::Ref<tu::GameObject>> mChests;
    std::vector<tu::Ref<MapItem>> mMapItemList;
    std::vector<tu::Ref<MapItem>> mMapItems;
    // The marker's glide to the next level, on real time.
    struct Glide {
        bool active = false;
        double start = 0.0;
        glm::vec2 fromPosition{0.0f}, toPosition{0.0f};
        glm::vec3 fromScale{1.0f}, toScale{1.0f};
    } mGlide;
};
