#pragma once
// What the loader scene decides, without its screens: start the client, wait for the open answer,
// then ask for consent, stop for a force update, or go on to the game. The screens bolt onto the
// three callbacks; the consent screen's play button calls AcceptConsent().
#include <functional>
#include <string>

#include "analytics/OpenResponse.h"

namespace pangolin {

class PangolinCore;

class PangolinLoader {
public:
    enum class State { Idle, Opening, Consent, ForceUpdate, Game };

    struct Callbacks {
        std::function<void(const OpenResponse&)> showConsent;  // pages from the answer's consent fields
        std::function<void(const std::string& title, const std::string& text)> showForceUpdate;
        std::function<void()> loadGame;
    };

    PangolinLoader(PangolinCore& core, Callbacks callbacks);
    ~PangolinLoader();

    // On the loader's start: subscribes to the client and calls Init(isOldUser false, gdprSupported true).
    void Start();
    // The consent screen's play control: consent accepted, its record queued, then the game.
    void AcceptConsent();

    State GetState() const { return mState; }

private:
    PangolinCore& mCore;
    Callbacks mCallbacks;
    State mState = State::Idle;
};

}  // namespace pangolin
