#pragma once
// The views of the local network's ads, drawn by the game's own renderer as widgets over everything
// else: the full-screen ad (an animated house ad with its count-down, close and skip buttons) and the
// banner. Each sits on an always-active object and switches its content on and off with the network's
// state; the scene builds and places the widgets.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace tu

namespace tu::mediation {

class MediationNetwork;

class FullScreenAdView : public Component {
    TU_COMPONENT(FullScreenAdView)
public:
    MediationNetwork* network = nullptr;  // none: MediationNetwork::Main()
    Ref<GameObject> content;              // the whole ad; shown while one plays
    Ref<Text> countdownText, headlineText, taglineText, ctaText;
    Ref<Button> closeButton, skipButton;
    Ref<Image> progressFill, background;
    // The braid of the house ad: beads of three strands that twist round each other.
    std::vector<Ref<RectTransform>> beads;
    int beadsPerStrand = 0;
    float braidWidth = 220.0f, braidHeight = 900.0f;

    int ExecutionOrder() const override { return 900; }  // after the game's updates, before drawing

    // The buttons call these.
    void OnClose();
    void OnSkip();

protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
    MediationNetwork& Network() const;
};

class BannerAdView : public Component {
    TU_COMPONENT(BannerAdView)
public:
    MediationNetwork* network = nullptr;
    Ref<GameObject> content;   // the house banner; shown while the network's banner is visible
    Ref<RectTransform> shine;  // a light sweeping across it
    float shineTravel = 1200.0f;

    int ExecutionOrder() const override { return 900; }

protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace tu::mediation
