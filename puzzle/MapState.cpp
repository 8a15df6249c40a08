/*
 * Builds and runs the scrolling level map. Initialize reads the map mode and fills the pools;
 * ShowMapState picks the range of levels, switches to this state and has CreateMap lay out icons,
 * pictures, chests and marker. While the map is open, scrolling refreshes the squash and the
 * background blend, and Update glides the marker in real time. OnDisable hands the pooled objects
 * back and empties the lists, so the next opening starts afresh.
 */
#include "puzzle/MapState.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "game/EnvironmentManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/MapItem.h"
#include "services/PangolinConnection.h"

namespace {
tu::RectTransform* RectOf(tu::GameObject& o) {
    return o.GetComponent<tu::RectTransform>();
}
}  // namespace

// Catmull-Rom through the keys, flat beyond the ends: a smooth path that passes every key.
float MapState::Curve::Evaluate(float t) const {
    if (keys.empty()) return 0.5f;
    if (keys.size() == 1 || t <= keys.front().x) return keys.front().y;
    if (t >= keys.back().x) return keys.back().y;
    // Finds the segment whose right key is the first at or beyond t; the bound keeps i + 1 a valid
    // key.
    size_t i = 0;
    while (i + 2 < keys.size() && t > keys[i + 1].x) ++i;
    const glm::vec2 p1 = keys[i], p2 = keys[i + 1];
    // At either end the missing neighbour is replaced by the end key itself, which makes the slope
    // there zero below.
    const glm::vec2 p0 = i > 0 ? keys[i - 1] : p1;
    const glm::vec2 p3 = i + 2 < keys.size() ? keys[i + 2] : p2;
    const float span = p2.x - p1.x;
    // Two keys at the same x would divide by zero.
    if (span <= 0.0f) return p2.y;
    const float u = (t - p1.x) / span;
    // Slopes are taken between the neighbours on both sides and scaled by the span, because u runs
    // from 0 to 1. For keys (0,0), (1,1), (3,2) and t = 0.5, m1 is 0, m2 is 2/3 and the result is
    // 0.5 - 0.125 * 2/3, about 0.417.
    const float m1 = p0.x < p1.x ? (p2.y - p0.y) / (p2.x - p0.x) * span : 0.0f;
    const float m2 = p2.x < p3.x ? (p3.y - p1.y) / (p3.x - p1.x) * span : 0.0f;
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p1.y + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2.y + (u3 - u2) * m2;
}

void MapState::Initialize(int chestLevelInterval, int challengeLevelInterval,
                          std::function<void(int)> environmentLevelSetting) {
    const std::string mode = PangolinConnection::GetMapMode();
    if (auto parsed = MapOpenStateFromName(mode)) {
        MapOpenState = *parsed;
    } else {
        tu::Log::Warning("map_mode \"", mode, "\" names no map mode; the map stays off");
        MapOpenState = ::MapOpenState::no_map;
    }
    IsMapRemotelyOpen = MapOpenState != ::MapOpenState::no_map;
    EnvironmentLevelSetting = std::move(environmentLevelSetting);
    // Runs even when the map stays off, so the listener still gets its -1.
    SetLevels();
    if (!IsMapRemotelyOpen) return;
    mChestLevelInterval = chestLevelInterval;
    mChallengeLevelInterval = challengeLevelInterval;
    const int window = BackFromCurrent + FrontFromCurrent;
    // A window of 22 levels with a chest every 5 can hold five of them, such as 5 to 25 in levels
    // 5 to 26; 22 / 5 + 1 gives that five.
    const int chests = chestLevelInterval > 0 ? window / chestLevelInterval + 1 : 1;
    if (ChestTemplate) mChestPool = tu::BasicPool(*ChestTemplate, ChestParent.get(), chests);
    if (IconTemplate && MapItemParent)
        mMapItemPool = tu::BasicPool(*IconTemplate, &MapItemParent->gameObject(), window);
    if (MapItemParent) {
        // The size is remembered here because CreateMap overwrites it, and each opening must scale
        // from the original height.
        mContentDefaultHeight = MapItemParent->sizeDelta.y;
        mContentWidth = MapItemParent->sizeDelta.x;
    }
}

void MapState::SetLevels() {
    if (!EnvironmentLevelSetting) return;
    // Eight is also the group size in EnvironmentOfLevel and SetEnvironment; the three have to
    // change together.
    EnvironmentLevelSetting(MapOpenState == ::MapOpenState::environment_map ? 8 : -1);
}

// Opens the map at most once for each level number and returns false on a repeat. Above level 1
// the map is built around the level before, so that it can be shown turning passed: for level 12
// it opens at 11 and the marker then moves to 12.
bool MapState::ShowMapState(tu::GameObject& nextState, int currentLevel) {
    if (std::find(mShownLevels.begin(), mShownLevels.end(), currentLevel) != mShownLevels.end()) return false;
    mShownLevels.push_back(currentLevel);
    mMoveNext = currentLevel > 1;
    if (mMoveNext) --currentLevel;
    mNextState = &nextState;
    const int startLevel = std::max(1, currentLevel - BackFromCurrent);
    // Grows from 2 with no earlier levels to 4 with a full stretch of them. With BackFromCurrent 5
    // and current level 3, the start is 1 and the factor is 2 / 5 * 2 + 2 = 2.8.
    YLevelCountExpand = float(currentLevel - startLevel) / float(std::max(1, BackFromCurrent)) * 2.0f + 2.0f;
    ChangeState(gameObject());
    // The last level shown is one below currentLevel + FrontFromCurrent. With 5 back, 10 in front
    // and current level 11, that is 15 icons for levels 6 to 20, just the size of the icon pool.
    CreateMap(currentLevel, startLevel, currentLevel + FrontFromCurrent - startLevel);
    return true;
}

void MapState::NextState() {
    if (mNextState)
        ChangeState(*mNextState);
    else
        tu::Log::Error("MapState has no next state");
}

// Null when the level lies outside the range now shown, which callers use as their range check.
MapItem* MapState::ItemOfLevel(int level) const {
    for (const auto& item : mMapItemList)
        if (item && item->Level() == level) return item.get();
    return nullptr;
}

int MapState::EnvironmentOfLevel(int level) const {
    const int count = int(EnvironmentBgs.size());
    if (count == 0 || level < 1) return 0;
    // Levels 1 to 8 give 0 and 9 to 16 give 1; with three pictures, level 25 wraps round to 0.
    return ((level - 1) / 8) % count;
}

float MapState::ViewY(tu::RectTransform& element) const {
    float y = element.anchoredPosition().y;
    // Children of the scrolled content move with it, so its offset is added; other widgets are
    // taken to be in view coordinates already.
    if (MapItemParent && element.gameObject().parent() == &MapItemParent->gameObject())
        y += MapItemParent->anchoredPosition().y;
    return y;
}

float MapState::RefY(const tu::Ref<tu::RectTransform>& ref) const {
    return ref ? ref->anchoredPosition().y : 0.0f;
}

glm::vec3 MapState::ContentPosition() const {
    return MapItemParent ? glm::vec3(MapItemParent->anchoredPosition(), 0.0f) : glm::vec3(0.0f);
}

// The steps depend on their order: scrolling needs the icons placed, chests need the passed marks,
// and the perspective needs final scales and scroll position. With no content or no levels nothing
// is built.
void MapState::CreateMap(int currentLevel, int startLevel, int levelCount) {
    if (!MapItemParent || levelCount <= 0) return;
    // 1. The content's size for the number of levels shown.
    mContentHeight = mContentDefaultHeight * YLevelCountExpand * ExpandOnY + ContentYOffset;
    MapItemParent->sizeDelta = {mContentWidth, mContentHeight};

    // 2. Icons along the path.
    const Curve fallback{{{0.0f, 0.5f}, {1.0f, 0.5f}}};
    const Curve& curve = MapItemDistributionCurves.empty() ? fallback : MapItemDistributionCurves.front();
    const int turn = std::max(1, CurveOneTurnItemCoun);
    for (int i = 0; i < levelCount; ++i) {
        const int level = startLevel + i;
        tu::GameObject* o = mMapItemPool.GetInstance();
        // An exhausted pool shortens the map at its upper end.
        if (!o) break;
        MapItem* item = o->GetComponent<MapItem>();
        tu::RectTransform* rect = RectOf(*o);
        if (!item || !rect) continue;
        // The curve is one period of the path; every level further along repeats it.
        float phase = float(level - (1 % turn)) / float(turn);
        // Keeps only the fraction, in the range 0 to 1. With ten items a turn, level 1 gives 0,
        // level 6 gives 0.5 and level 11 starts over at 0.
        phase -= std::floor(phase);
        const float v = curve.Evaluate(phase);
        const float time = float(i) / float(levelCount);
        rect->SetAnchoredPosition(
            {v * mContentWidth, ContentYOffset + MapItemYOffset + time * mContentHeight});
        item->SetLevel(level);
        item->SetIcon(NormalLevel);
        item->SetKeyInfo(time, v);
        // A reused icon may still have the larger challenge scale or a squashed height.
        o->transform().localScale = glm::vec3(1.0f);
        mMapItemList.emplace_back(item);
    }
    // Higher levels behind lower ones, so an icon never covers the one before it on the way up.
    if (!mMapItemList.empty()) {
        const int first = mMapItemList.front()->gameObject().GetSiblingIndex();
        // Each icon is put in the first one's place and pushes the earlier ones back, so 1, 2, 3
        // ends as 3, 2, 1.
        for (size_t i = 1; i < mMapItemList.size(); ++i) mMapItemList[i]->gameObject().SetSiblingIndex(first);
    }
    mMapItems = mMapItemList;

    // 3. Challenge levels.
    if (mChallengeLevelInterval > 0)
        for (auto& item : mMapItemList)
            if (item->Level() % mChallengeLevelInterval == 0) {
                item->SetIcon(ChallengeLevel);
                // SetPerspective derives the height from the x scale, so this enlargement survives
                // scrolling.
                item->transform().localScale = glm::vec3(1.5f);
            }

    // 4. Scroll so that a few levels below the current one sit at the bottom of the view.
    const int before = currentLevel - startLevel;
    // The step down is capped at the number of levels below, so the anchor level is never under
    // startLevel. With a difference of 3 at level 2, the anchor is level 1.
    if (MapItem* anchor = ItemOfLevel(currentLevel - std::min(StartLevelDifference, before))) {
        const float y = RectOf(anchor->gameObject())->anchoredPosition().y;
        // Puts the anchor icon at ContentYOffset in the view: an icon at 300 with offset 50 moves
        // the content to -250.
        MapItemParent->SetAnchoredPosition({0.0f, ContentYOffset - y});
    }
    mLastContentPosition = ContentPosition();

    // 5. Environments, 6. passed levels, 7. chests.
    SetEnvironment(startLevel, levelCount);
    // Must follow SetEnvironment, whose colouring marks the icons it touches as not passed.
    for (auto& item : mMapItemList)
        if (item->Level() < currentLevel) item->SetColor(PassedColor, false);
    if (mChestLevelInterval > 0)
        for (auto& item : mMapItemList) {
            // Passed levels get no chest; the current level still can.
            if (item->IsPassed() || item->Level() % mChestLevelInterval != 0) continue;
            tu::GameObject* chest = mChestPool.GetInstance();
            if (!chest || !ChestTemplate) break;
            tu::RectTransform* t = RectOf(*ChestTemplate);
            const glm::vec3 position =
                t ? glm::vec3(t->anchoredPosition(), 0.0f) : ChestTemplate->transform().localPosition;
            item->SetChest(*chest, true, position, ChestTemplate->transform().localRotation,
                           ChestTemplate->transform().localScale);
            // Remembered so that OnDisable can take the chest off its icon again.
            mChests.emplace_back(chest);
        }

    // 8. Background, 9. marker, 10. perspective.
    SetBackgroundColor();
    if (MapItem* here = ItemOfLevel(currentLevel); here && YouAreHere) {
        here->SetCurrent(*YouAreHere);
        if (YouAreHereTemplate) {
            tu::RectTransform* t = RectOf(*YouAreHereTemplate);
            MapItem::PlaceLocal(
                *YouAreHere,
                t ? glm::vec3(t->anchoredPosition(), 0.0f) : YouAreHereTemplate->transform().localPosition,
                YouAreHereTemplate->transform().localRotation, YouAreHereTemplate->transform().localScale);
        }
        YouAreHere->SetActive(true);
    }
    // Reads positions and x scales, so it comes after both are settled.
    DynamicPerspective();

    // 11. The level just passed turns passed, then the marker moves on to the next one.
    if (mMoveNext)
        if (MapItem* passed = ItemOfLevel(currentLevel)) {
            tu::Ref<MapItem> next = ItemOfLevel(currentLevel + 1);
            // The fade may end after the map has closed, so the callback holds checked references
            // and moves the marker only while the map is active.
            tu::Ref<MapState> self(this);
            passed->SetPassed(PassedColor, MoveNextSpeed, [self, next] {
                if (self && self->isActiveAndEnabled() && next) self->MoveMarkerTo(*next);
            });
        }
}

void MapState::MoveMarkerTo(MapItem& item) {
    if (!YouAreHere) return;
    tu::RectTransform* marker = RectOf(*YouAreHere);
    if (!marker) return;
    // Keep where the marker is on screen while it changes parent, then glide to its place.
    const glm::vec2 oldParent =
        RectOf(YouAreHere->parent() ? *YouAreHere->parent() : item.gameObject())->anchoredPosition();
    const glm::vec2 newParent = RectOf(item.gameObject())->anchoredPosition();
    // Both icons lie under the same content, so the difference of their positions keeps the marker
    // where it was. A marker at (0, 40) on an icon at (100, 200) becomes (-50, -60) on one at
    // (150, 300).
    const glm::vec2 from = marker->anchoredPosition() + oldParent - newParent;
    item.SetCurrent(*YouAreHere);
    marker->SetAnchoredPosition(from);
    mGlide.active = true;
    mGlide.start = tu::Clock::Main().realtimeSinceStartup();
    mGlide.fromPosition = from;
    mGlide.fromScale = YouAreHere->transform().localScale;
    tu::RectTransform* t = YouAreHereTemplate ? RectOf(*YouAreHereTemplate) : nullptr;
    // The glide ends at the template's pose, the same one CreateMap gives the marker.
    mGlide.toPosition = t ? t->anchoredPosition() : glm::vec2(0.0f);
    mGlide.toScale = YouAreHereTemplate ? YouAreHereTemplate->transform().localScale : glm::vec3(1.0f);
    if (YouAreHereTemplate)
        YouAreHere->transform().localRotation = YouAreHereTemplate->transform().localRotation;
}

void MapState::Update() {
    if (!mGlide.active || !YouAreHere) return;
    tu::RectTransform* marker = RectOf(*YouAreHere);
    // The floor avoids a division by zero when MoveNextSpeed is 0; the glide then ends almost at
    // once.
    const double span = std::max(0.001, double(MoveNextSpeed));
    const float t =
        float(std::clamp((tu::Clock::Main().realtimeSinceStartup() - mGlide.start) / span, 0.0, 1.0));
    // Eases in and out: a quarter of the time covers about 0.16 of the way.
    const float e = t * t * (3.0f - 2.0f * t);
    if (marker) marker->SetAnchoredPosition(glm::mix(mGlide.fromPosition, mGlide.toPosition, e));
    YouAreHere->transform().localScale = glm::mix(mGlide.fromScale, mGlide.toScale, e);
    // Cleared only after the end pose has been written, so the marker rests exactly on its target.
    if (t >= 1.0f) mGlide.active = false;
}

// Colours icons in groups of eight levels and stacks the environment pictures, each YDistance
// above the last and on alternating sides.
void MapState::SetEnvironment(int startLevel, int levelCount) {
    const int count = int(EnvironmentBgs.size());
    if (count == 0) return;
    // The first shown icon whose level closes a group gives the height of the first picture.
    MapItem* first = nullptr;
    for (auto& item : mMapItemList)
        if (item->Level() % 8 == 0) {
            first = item.get();
            break;
        }
    float height = first ? RectOf(first->gameObject())->anchoredPosition().y + MapYoffset : MapYoffset;
    // The side follows from the level number, not from the opening, so a group keeps its side as
    // the map advances: level 8 gives OtherSide and level 16 gives Side.
    float x = first && (first->Level() / 8) % 2 == 1 ? OtherSide : Side;
    const int firstGroup = (startLevel - 1) / 8;
    for (int g = firstGroup; g < firstGroup + levelCount / 8 + 1; ++g) {
        const int env = g % count;
        const glm::vec4 color =
            env < int(EnvironmentIconColors.size()) ? EnvironmentIconColors[size_t(env)] : glm::vec4(1.0f);
        for (auto& item : mMapItemList) {
            const int level = item->Level();
            // Group 1, for example, holds levels 9 to 16.
            if (level >= 8 * g + 1 && level <= 8 * g + 8) item->SetColor(color, true);
        }
        if (tu::Image* picture = EnvironmentBgs[size_t(env)].get()) {
            if (tu::RectTransform* r = RectOf(picture->gameObject())) r->SetAnchoredPosition({x, height});
            picture->gameObject().SetActive(true);
        }
        x = x == OtherSide ? Side : OtherSide;
        height += YDistance;
    }
}

// Blends the background between the closest visible picture under the reference line and the
// picture after it in the list. With none under the line, the nearest picture's colour is used
// unmixed.
void MapState::SetBackgroundColor() {
    if (!EnvironmentBg || EnvironmentBgs.empty()) return;
    const float ref = RefY(ViewRefPoint2);
    int below = -1, nearest = -1;
    float belowDistance = 0.0f, nearestDistance = 0.0f;
    for (size_t i = 0; i < EnvironmentBgs.size(); ++i) {
        tu::Image* p = EnvironmentBgs[i].get();
        if (!p || !p->gameObject().activeSelf()) continue;
        const float y = ViewY(*RectOf(p->gameObject()));
        const float d = std::abs(y - ref);
        if (nearest < 0 || d < nearestDistance) nearest = int(i), nearestDistance = d;
        if (y < ref && (below < 0 || d < belowDistance)) below = int(i), belowDistance = d;
    }
    // A picture without a colour of its own leaves the present background colour in the mix.
    auto background = [&](int i) {
        return i >= 0 && i < int(EnvironmentBackgroundColors.size()) ? EnvironmentBackgroundColors[size_t(i)]
                                                                     : EnvironmentBg->color;
    };
    if (below < 0) {
        if (nearest >= 0) EnvironmentBg->color = background(nearest);
        return;
    }
    // The last picture is followed by the first, as in the order SetEnvironment uses.
    const int next = below + 1 < int(EnvironmentBgs.size()) ? below + 1 : 0;
    const float ya = ViewY(*RectOf(EnvironmentBgs[size_t(below)]->gameObject()));
    const float yb = ViewY(*RectOf(EnvironmentBgs[size_t(next)]->gameObject()));
    const float span = std::abs(yb - ya);
    // This is the weight of the lower picture. With pictures at -100 and 300 and the line at 0, t
    // is 300 / 400 = 0.75. A single picture is its own successor, so the span is 0 and its colour
    // counts fully.
    const float t = span > 0.0f ? std::clamp(std::abs(yb - ref) / span, 0.0f, 1.0f) : 1.0f;
    EnvironmentBg->color = glm::mix(background(next), background(below), t);
}

void MapState::DynamicPerspective() {
    const float ref = RefY(ViewRefPoint2);
    // The distance between the two reference points is the stretch over which the squash grows to
    // its full strength.
    const float d = std::abs(RefY(ViewRefPoint) - ref);
    std::vector<tu::RectTransform*> pictures, icons;
    for (auto& p : EnvironmentBgs)
        if (p && p->gameObject().activeSelf()) pictures.push_back(RectOf(p->gameObject()));
    for (auto& item : mMapItemList)
        if (item) icons.push_back(RectOf(item->gameObject()));
    SetPerspective(pictures, 0.7f, d, ref);
    SetPerspective(icons, 0.6f, d, ref);
}

// Above the reference line a widget is squashed upright, more the higher it is, as if the map lay on
// a slope going away from the eye.
void MapState::SetPerspective(const std::vector<tu::RectTransform*>& elements, float ratio, float d,
                              float refY) {
    for (tu::RectTransform* e : elements) {
        if (!e) continue;
        glm::vec3& s = e->transform().localScale;
        const float y = ViewY(*e);
        if (y > refY && d > 0.0f) {
            const float t = std::clamp(std::abs(y - refY) / d, 0.0f, 1.0f);
            // Computed from the x scale and not from the old height, so repeated calls don't add
            // up. An icon of scale 1.5 with ratio 0.6, halfway up, gets 1.5 + (0.9 - 1.5) * 0.5 =
            // 1.2.
            s.y = s.x + (s.x * ratio - s.x) * t;
        } else {
            // Below the line the widget gets its full height back after having been squashed.
            s = glm::vec3(s.x);
        }
    }
}

void MapState::ScrollRect_OnValueChanged(glm::vec2) {
    const glm::vec3 p = ContentPosition();
    // The stored position changes only when a move is large enough, so slow scrolling adds up
    // until it triggers a refresh.
    if (glm::abs(p.y - mLastContentPosition.y) < 0.1f && glm::abs(p.x - mLastContentPosition.x) < 0.1f)
        return;
    mLastContentPosition = p;
    DynamicPerspective();
    SetBackgroundColor();
}

// Hides the level text and closes the current environment while the map is up; OnDisable reverses
// both.
void MapState::OnEnable() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (gm->LevelManager && gm->LevelManager->LevelText)
        gm->LevelManager->LevelText->gameObject().SetActive(false);
    if (gm->EnvironmentManager) gm->EnvironmentManager->CloseCurrent();
}

void MapState::OnDisable() {
    // A glide left active would go on moving the marker at the next opening.
    mGlide.active = false;
    for (auto& chest : mChests)
        if (chest) {
            chest->SetActive(false);
            // Chests leave their icons before these go back, or a reused icon would bring an old
            // chest along.
            chest->SetParent(mChestPool.Parent(), false);
        }
    for (auto& item : mMapItemList)
        if (item) {
            item->ResetAll();
            // Being inactive is what makes the icon free for the pool to hand out again.
            item->gameObject().SetActive(false);
        }
    if (YouAreHere) {
        YouAreHere->SetActive(false);
        // The marker is not pooled, so it waits under the map's own object.
        YouAreHere->SetParent(&gameObject(), false);
    }
    for (auto& p : EnvironmentBgs)
        if (p) p->gameObject().SetActive(false);
    mChests.clear();
    mMapItemList.clear();
    mMapItems.clear();
    GameManager* gm = GameManager::Instance;
    // The map's own clean-up is already done here, so it doesn't depend on a game manager.
    if (!gm) return;
    if (gm->EnvironmentManager) gm->EnvironmentManager->OpenCurrent();
    if (gm->LevelManager && gm->LevelManager->LevelText)
        gm->LevelManager->LevelText->gameObject().SetActive(true);
}
