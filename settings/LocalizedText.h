#pragma once
// Keeps one label in the current language. Screens are built with English captions; this finds the
// phrase key of whatever English the label holds (also when code writes a new caption later) and
// shows that phrase's translation, again after every change of language. Numbers and names that are
// not phrases are left as they are.
#include <string>

#include "platform/core/Component.h"

namespace tu {
class GameObject;
}

class LocalizedText : public tu::Component {
    TU_COMPONENT(LocalizedText)
public:
    // After every component that writes captions in its own updates.
    static constexpr int kExecutionOrder = 1000;

    std::string key;  // the phrase shown; empty while the label holds no known phrase

    int ExecutionOrder() const override { return kExecutionOrder; }
    // Re-reads the label now (the language or its caption changed).
    void Refresh();

    // Gives every label under `root`, active or not, templates included, its LocalizedText.
    static void AttachAll(tu::GameObject& root);

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    std::string mShown;  // what this component last wrote; anything else was written by code
    int mRevision = -1;
};
