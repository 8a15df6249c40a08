#include "scene/TutorialOverlay.h"

#include <string>

#include "platform/core/Scene.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "puzzle/TutorialManager.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

constexpr float kCaptionTop = -500.0f;  // first caption's centre, below the two rows of the top bar
constexpr float kCaptionGap = 190.0f;
constexpr glm::vec2 kCaptionSize{960, 170};  // room for two lines

// The English words stand in when no phrase table has the key (a bare assets folder).
struct Words {
    const char* key;
    const char* english;
};
constexpr Words kKnot{"tutorial_knot", "These two ropes are knotted!"};
constexpr Words kUntangleFirst{"tutorial_untangle_first", "Untangle this one first"};
constexpr Words kLock1{"tutorial_lock_1", "This end is chained: it can't be lifted"};
constexpr Words kLock2{"tutorial_lock_2", "Put its rope's other end on the chained rod to break the chain"};
constexpr Words kObjective{"tutorial_objective", "Untangle every rope"};
constexpr Words kShowMove{"tutorial_show_move", "Plan ahead: every move counts"};

std::string Phrase(const Words& w) {
    const tu::Localization& l = tu::Localization::Main();
    return l.HasPhrase(w.key) ? l.Translate(w.key) : w.english;
}

// A caption on a dark pill, so it reads over any sky; hidden until the tutorial shows it.
GameObject& Caption(Scene& scene, GameObject& parent, const std::string& name, const Words& key, float y,
                    glm::vec4 ink) {
    using namespace look;
    tu::Image& chip = Panel(scene, name, parent, kCaptionSize, kHudChipSolid);
    chip.sprite = "pill";
    chip.raycastTarget = false;
    Place(chip.gameObject(), {0.5f, 1.0f}, {0, y}, kCaptionSize);
    tu::Text& text = Label(scene, "Text", chip.gameObject(), Phrase(key), kBody, ink);
    Place(text.gameObject(), {0.5f, 0.5f}, {0, 0}, kCaptionSize - glm::vec2(60, 20));
    chip.gameObject().SetActive(false);
    return chip.gameObject();
}

// A gold ring lying on the floor round a rod's foot, seen at the camera's slant.
GameObject& Highlight(Scene& scene, GameObject& parent, const std::string& name) {
    using namespace look;
    tu::RectTransform& holder = ui::CreateRect(scene, name, parent, {260, 110});
    tu::Image& glow =
        ui::CreateImage(scene, "Glow", holder.gameObject(), {330, 150}, Ui(0xffe27a, 0.55f), "glow");
    glow.raycastTarget = false;
    tu::Image& ring = ui::CreateImage(scene, "Ring", holder.gameObject(), {240, 96}, kGold, "ring");
    ring.raycastTarget = false;
    holder.gameObject().SetActive(false);
    return holder.gameObject();
}

}  // namespace

void BuildTutorialOverlay(Scene& scene, GameObject& canvas, TutorialManager& t) {
    using namespace look;
    GameObject& overlay = StretchedRect(scene, "Tutorial", canvas);

    // Highlights first, so the hand is drawn over them.
    t.mLeftHighlight = &Highlight(scene, overlay, "LeftHighlight");
    t.mRightHighlight = &Highlight(scene, overlay, "RightHighlight");

    // The arrow above the rod it talks about, bobbing down at it.
    tu::Image& arrow = ui::CreateImage(scene, "TutorialArrow", overlay, {150, 150}, kWhite, "arrow_down");
    arrow.raycastTarget = false;
    Rect(arrow.gameObject()).pivot = {0.5f, 0.0f};
    arrow.gameObject().SetActive(false);
    t.mTutorialArrow = &arrow.gameObject();

    t.mKnodText = &Caption(scene, overlay, "KnotText", kKnot, kCaptionTop, kWhite);
    t.mLetsUntangleItFirst =
        &Caption(scene, overlay, "LetsUntangleItFirst", kUntangleFirst, kCaptionTop - kCaptionGap, kGold);
    t.mLockText1 = &Caption(scene, overlay, "LockText1", kLock1, kCaptionTop, kWhite);
    t.mLockText2 = &Caption(scene, overlay, "LockText2", kLock2, kCaptionTop, kGold);

    // The objective screen of the first level when levels count moves: a dim sheet, the objective,
    // then the move rule with a shine behind it.
    tu::Image& sheet = ui::CreateImage(scene, "SolutionBg", overlay, {100, 100}, kDim);
    sheet.raycastTarget = false;
    Rect(sheet.gameObject()).Stretch();
    sheet.gameObject().SetActive(false);
    t.solutionBg = &sheet.gameObject();
    tu::Image& shine =
        ui::CreateImage(scene, "Shine", sheet.gameObject(), {900, 900}, Ui(0xffe27a, 0.5f), "glow");
    shine.raycastTarget = false;
    shine.gameObject().SetActive(false);
    t.shine = &shine.gameObject();
    tu::Text& objective =
        Label(scene, "Objective", sheet.gameObject(), Phrase(kObjective), kHeadline, kWhite);
    objective.gameObject().SetActive(false);
    t.objective = &objective.gameObject();
    tu::Text& showMove = Label(scene, "ShowMove", sheet.gameObject(), Phrase(kShowMove), kHeadline, kGold);
    showMove.gameObject().SetActive(false);
    t.showMove = &showMove.gameObject();

    // The pointing hand, its fingertip as the pivot: the manager puts that point on the rod.
    tu::Image& hand = ui::CreateImage(scene, "TutorialHand", overlay, {190, 190}, kWhite, "hand");
    hand.raycastTarget = false;
    Rect(hand.gameObject()).pivot = {0.42f, 0.97f};
    hand.gameObject().SetActive(false);
    t.mHand = &Rect(hand.gameObject());
}
