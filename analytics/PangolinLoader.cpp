/*
 * Runs the loader's decision as a small state machine: Start hooks the client's two callbacks and
 * calls Init, and the answer moves the state to Consent, Game or ForceUpdate. From Consent, only
 * AcceptConsent leads on to Game. The state changes before a screen callback runs, so GetState is
 * already current inside it.
 */
#include "analytics/PangolinLoader.h"

#include "analytics/PangolinCore.h"
#include "platform/log/Log.h"

namespace pangolin {

PangolinLoader::PangolinLoader(PangolinCore& core, Callbacks callbacks)
    : mCore(core), mCallbacks(std::move(callbacks)) {}

PangolinLoader::~PangolinLoader() {
    // The client outlives the loader scene; it must not call into a loader that is gone.
    mCore.onOpen = nullptr;
    mCore.onForceUpdate = nullptr;
}

void PangolinLoader::Start() {
    if (mState != State::Idle) return;
    mState = State::Opening;
    mCore.onOpen = [this](bool gdprRequired) {
        if (gdprRequired) {
            mState = State::Consent;
            if (mCallbacks.showConsent) mCallbacks.showConsent(mCore.GetOpenResponse());
            return;
        }
        mState = State::Game;
        if (mCallbacks.loadGame) mCallbacks.loadGame();
    };
    mCore.onForceUpdate = [this](const std::string& title, const std::string& text) {
        mState = State::ForceUpdate;
        if (mCallbacks.showForceUpdate) mCallbacks.showForceUpdate(title, text);
    };
    // Init comes last, so both handlers are in place even for an answer that arrives during the
    // call.
    mCore.Init(false, true);
}

void PangolinLoader::AcceptConsent() {
    if (mState != State::Consent) {
        tu::Log::Warning("[Pangolin SDK] Consent accepted while no consent screen is up; ignored");
        return;
    }
    mCore.AcceptGDPR();
    mCore.QueueGDPRConsent();
    mState = State::Game;
    if (mCallbacks.loadGame) mCallbacks.loadGame();
}

}  // namespace pangolin
