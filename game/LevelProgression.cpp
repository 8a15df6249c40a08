/*
 * Draws the progress bar from the saved progress and the state of the challenges. SetProgression
 * resets the pictures, hides the bar if IsAvailable finds a challenge missing, and otherwise marks
 * the slots up to the one about to be played, which Pulse animates. GameManager::Instance supplies
 * the challenges and the menu; without it the block counts as unavailable and showing the bar has
 * no effect.
 */
#include "game/LevelProgression.h"

#include "challenges/ChallangeItem.h"
#include "challenges/ChallangesPanel.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "game/TapToStartState.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Image.h"

namespace {
int SavedLastLevel() {
    return PlayerPreferences::Prefs().GetInt(PreferenceKeys::LastLevel, 0);
}

ChallangeItem* ChallengeFor(int level) {
    GameManager* gm = GameManager::Instance;
    return gm && gm->ChallengesPanel ? gm->ChallengesPanel->GetChallengeWithLevel(level) : nullptr;
}

void SetBarShown(bool shown) {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->TapToStartState) gm->TapToStartState->SetActiveLevelProgression(shown);
}
}  // namespace

// Picks the block from last + 1: 18 gives top 0 and needs challenges 10 and 20, while 24 gives top
// 20 and needs 20, 30 and 40.
bool LevelProgression::IsAvailable(int last) {
    const int top = BlockSize * ((last + 1) / BlockSize);
    if (top != 0 && !ChallengeFor(top)) return false;
    return ChallengeFor(top + 10) && ChallengeFor(top + 20);
}

void LevelProgression::CheckActive() {
    if (IsAvailable(SavedLastLevel())) SetBarShown(true);
}

void LevelProgression::Apply(tu::Image* image, const Look& look) {
    if (!image) return;
    image->sprite = look.sprite;
    image->color = look.color;
}

// A challenge that does not exist gets the failed look too.
LevelProgression::Look LevelProgression::ChallengePicture(int level) const {
    ChallangeItem* item = ChallengeFor(level);
    return item && item->IsPassed() ? ChallengePassed : ChallengeFailed;
}

void LevelProgression::SetProgression() {
    for (auto& m : ChallangeLevels) Apply(m.get(), ChallengeEmpty);
    for (auto& d : NormalLevels) Apply(d.get(), LevelEmpty);
    const int last = SavedLastLevel();
    if (!IsAvailable(last)) {
        SetBarShown(false);
        return;
    }
    SetBarShown(true);
    const int base = BlockSize * (last / BlockSize);
    // Slots run from 1 to 20: a saved 24 gives base 20 and slot 5.
    const int slot = last % BlockSize + 1;
    // The first block has no challenge at its start.
    if (ChallangeLevels[0]) {
        if (tu::GameObject* holder = ChallangeLevels[0]->gameObject().parent())
            holder->SetActive(last + 1 > BlockSize);
        if (last + 1 > BlockSize) Apply(ChallangeLevels[0].get(), ChallengePicture(base));
    }
    for (int s = 1; s <= slot; ++s) {
        if (s != 10 && s != 20) {
            // Slot 10 has no dot, so later ones shift by one: slot 9 is index 8, slot 11 is index
            // 9.
            tu::Image* dot = NormalLevels[size_t(s <= 9 ? s - 1 : s - 2)].get();
            Apply(dot, s == slot ? LevelNow : LevelPassed);
            if (s == slot && dot) Pulse(*dot);
        } else {
            tu::Image* marker = ChallangeLevels[size_t(s / 10)].get();
            if (s == slot) {
                Apply(marker, ChallengeNow);
                if (marker) Pulse(*marker);
            } else {
                Apply(marker, ChallengePicture(base + s));
            }
        }
    }
}

// Only one image pulses at a time. Killing a running sequence can leave its image part-way between
// 1.0 and 1.2, so the scales go back to 1 first.
void LevelProgression::Pulse(tu::Image& image) {
    if (mySequence.IsActive()) {
        mySequence.Kill();
        for (auto& d : NormalLevels)
            if (d) d->transform().localScale = glm::vec3(1.0f);
        for (auto& m : ChallangeLevels)
            if (m) m->transform().localScale = glm::vec3(1.0f);
    }
    tu::Transform& t = image.transform();
    mySequence = tu::TweenManager::Main().CreateSequence();
    mySequence.Append(tu::Tweens::Scale(t, 1.2f, 0.5).SetEase(tu::Ease::InOutSine))
        .Append(tu::Tweens::Scale(t, 1.0f, 0.5).SetEase(tu::Ease::InOutSine))
        .SetLoops(-1)
        .SetUpdate(true);
}
