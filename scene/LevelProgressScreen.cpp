/*
 * Builds the menu's level bar as one horizontal row and hands its images to a LevelProgression
 * component on the track. Offsets are measured from the track's centre, so the spacing constants
 * fix both the track's width and where each marker lands. The images are filled into the
 * component's arrays first, then its sprite and tint pairs for each state.
 */
#include "scene/LevelProgressScreen.h"

#include <string>

#include "game/LevelProgression.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {
constexpr float kDot = 30.0f;        // a level dot
constexpr float kDotStep = 38.0f;    // dot to dot
constexpr float kMarker = 86.0f;     // a challenge trophy
constexpr float kMarkerGap = 64.0f;  // trophy centre to the nearest dot centre
}  // namespace

LevelProgression& BuildLevelProgress(Scene& scene, GameObject& menu) {
    using namespace look;
    // Nine dots on each side of the middle trophy.
    const float half = kMarkerGap + 8 * kDotStep;
    // Here half is 64 + 8 * 38 = 368, so the outer trophies sit at 432 either side and the track
    // is 2 * 432 + 86 = 950 wide.
    const float width = 2 * (half + kMarkerGap) + kMarker;
    tu::Image& track = ui::CreateImage(scene, "LevelProgression", menu, {width, 130}, kHudChip, "pill");
    track.raycastTarget = false;
    Place(track.gameObject(), {0.5f, 1.0f}, {0, -680}, {width, 130});
    LevelProgression& bar = track.gameObject().AddComponent<LevelProgression>();

    auto image = [&](const std::string& name, GameObject& parent, float x, float size) -> tu::Image& {
        tu::Image& i = ui::CreateImage(scene, name, parent, {size, size}, kWhite, "circle");
        i.raycastTarget = false;
        Place(i.gameObject(), {0.5f, 0.5f}, {x, 0}, {size, size});
        return i;
    };
    // Marker 0 has a holder of its own: the first block hides it (no challenge before level 1).
    GameObject& firstHolder =
        ui::CreateRect(scene, "FirstChallenge", track.gameObject(), {kMarker, kMarker}).gameObject();
    Place(firstHolder, {0.5f, 0.5f}, {-(half + kMarkerGap), 0}, {kMarker, kMarker});
    // Its x is 0 because the holder already carries the offset of -432.
    bar.ChallangeLevels[0] = &image("Challenge0", firstHolder, 0, kMarker);
    bar.ChallangeLevels[1] = &image("Challenge1", track.gameObject(), 0, kMarker);
    bar.ChallangeLevels[2] = &image("Challenge2", track.gameObject(), half + kMarkerGap, kMarker);
    for (int i = 0; i < 9; ++i) {
        // Left dots run from -368 to -64, right dots from 64 to 368. Slots 0 to 17 are contiguous,
        // but the names skip Level10, where the middle trophy stands.
        bar.NormalLevels[size_t(i)] =
            &image("Level" + std::to_string(i + 1), track.gameObject(), -half + i * kDotStep, kDot);
        bar.NormalLevels[size_t(i + 9)] =
            &image("Level" + std::to_string(i + 11), track.gameObject(), kMarkerGap + i * kDotStep, kDot);
    }
    bar.LevelEmpty = {"circle", Ui(0xffffff, 0.45f)};
    bar.LevelPassed = {"circle", kGreen};
    bar.LevelNow = {"circle", kGold};
    // Empty and failed challenges share the trophy sprite, so only the tint tells them apart.
    bar.ChallengeEmpty = {"trophy", Ui(0xffffff, 0.35f)};
    bar.ChallengeNow = {"trophy", kWhite};
    bar.ChallengePassed = {"star", kWhite};
    bar.ChallengeFailed = {"trophy", Ui(0x9aa3c7, 0.8f)};
    return bar;
}
