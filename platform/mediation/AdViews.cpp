/*
 * Copies the state of the ad network into widgets once a frame. Each view asks its network what is
 * on screen, switches its content to match, and sets texts, buttons and animation from the
 * network's clock, keeping no time of its own. A button press goes to the network first and the
 * view then refreshes, so the widgets follow the network's answer.
 */
#include "platform/mediation/AdViews.h"

#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tu::mediation {
namespace {

// Acts only on a change, so calling it every frame does not repeat the switch; an empty reference
// is skipped.
void SetActive(const Ref<GameObject>& o, bool active) {
    if (o && o->activeSelf() != active) o->SetActive(active);
}

}  // namespace

MediationNetwork& FullScreenAdView::Network() const {
    return network ? *network : MediationNetwork::Main();
}

void FullScreenAdView::OnClose() {
    Network().Close();
    Refresh();
}

void FullScreenAdView::OnSkip() {
    Network().Skip();
    Refresh();
}

void FullScreenAdView::Refresh() {
    const MediationNetwork::ShowingAd ad = Network().Showing();
    SetActive(content, ad.active);
    if (!ad.active) return;
    const bool rewarded = ad.kind == AdKind::Rewarded;
    const double left = std::max(0.0, ad.length - ad.elapsed);
    // Rounds up, so 4.2 seconds left reads 5 and 0 appears only at the end. The small subtraction
    // keeps a rounding error such as 2.0000000001 from reading 3.
    const int seconds = int(std::ceil(left - 1e-9));
    if (countdownText) {
        if (rewarded)
            countdownText->text = ad.rewardGranted ? "Reward earned" : "Reward in " + std::to_string(seconds);
        else
            countdownText->text = ad.canClose ? "Thanks!" : "Close in " + std::to_string(seconds);
    }
    if (headlineText) headlineText->text = rewarded ? "UNTANGLE THEM ALL" : "A KNOT A DAY";
    if (taglineText)
        taglineText->text = rewarded ? "Hundreds of knots. One finger." : "New knots to untie every week";
    if (ctaText) ctaText->text = rewarded ? "PLAY FREE" : "GET IT NOW";
    // A length of zero counts as complete, which avoids dividing by zero.
    if (progressFill)
        progressFill->SetFillAmount(ad.length > 0 ? float(std::min(1.0, ad.elapsed / ad.length)) : 1.0f);
    if (closeButton) {
        SetActive(closeButton->gameObject(), ad.canClose);
        closeButton->interactable = ad.canClose;
    }
    if (skipButton) {
        SetActive(skipButton->gameObject(), ad.canSkip);
        skipButton->interactable = ad.canSkip;
    }
    // The braid: strand s at height y swings round the centre line a third of a turn from the others;
    // the bead nearer the viewer is drawn larger, so the strands read as passing round each other.
    if (beadsPerStrand > 0) {
        const float t = float(ad.elapsed);
        for (size_t i = 0; i < beads.size(); ++i) {
            if (!beads[i]) continue;
            // Beads are stored strand after strand: with 10 per strand, bead 23 is strand 2,
            // position 3.
            const int strand = int(i) / beadsPerStrand, k = int(i) % beadsPerStrand;
            // Runs from 0 at the top to 1 at the bottom; the max keeps a strand of one bead from
            // dividing by zero.
            const float along = float(k) / float(std::max(1, beadsPerStrand - 1));
            // One and a half turns along the braid, plus a third of a turn per strand, plus a
            // rotation with time that is faster for rewarded ads.
            const float phase =
                6.2831853f * (along * 1.5f + float(strand) / 3.0f) + t * (rewarded ? 2.2f : 1.4f);
            const float x = 0.5f * braidWidth * std::sin(phase);
            const float depth = 0.5f + 0.5f * std::cos(phase);
            const float y = braidHeight * (0.5f - along);
            beads[i]->SetAnchoredPosition({x, y});
            beads[i]->gameObject().transform().localScale = glm::vec3(0.75f + 0.45f * depth);
        }
    }
}

void BannerAdView::Refresh() {
    MediationNetwork& net = network ? *network : MediationNetwork::Main();
    const bool shown = net.BannerShown();
    SetActive(content, shown);
    if (shown && shine) {
        // One sweep takes four seconds. At now 5 the cycle is 0.25, so a travel of 1200 puts the
        // light at -600 + 300 = -300.
        const double cycle = std::fmod(net.now(), 4.0) / 4.0;
        shine->SetAnchoredPosition({float(-0.5 * shineTravel + cycle * shineTravel), 0.0f});
    }
}

}  // namespace tu::mediation
