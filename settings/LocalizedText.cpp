/*
 * Keeps a label translated by comparing its text with the last text seen here. A difference means
 * code wrote a caption, so the phrase key is looked up afresh; otherwise a new localization
 * revision triggers the translation again.
 */
#include "settings/LocalizedText.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Text.h"

void LocalizedText::Refresh() {
    tu::Text* label = gameObject().GetComponent<tu::Text>();
    if (!label) return;
    tu::Localization& loc = tu::Localization::Main();
    if (label->text != mShown) {
        // Code wrote a caption: an English phrase becomes our key, anything else is not ours to touch.
        key = loc.KeyOfEnglish(label->text);
        if (key.empty()) {
            mShown = label->text;
            mRevision = loc.Revision();
            return;
        }
    } else if (mRevision == loc.Revision()) {
        return;
    }
    mRevision = loc.Revision();
    if (!key.empty()) label->text = loc.Translate(key);
    // Remembering the translation keeps the next pass from taking it for a new caption: after SO
    // CLOSE becomes SO KNAPP, the German text would be looked up as English.
    mShown = label->text;
}

void LocalizedText::OnEnable() {
    Refresh();
}

void LocalizedText::LateUpdate() {
    Refresh();
}

void LocalizedText::AttachAll(tu::GameObject& root) {
    std::vector<tu::Text*> labels;
    root.GetComponentsInChildren(labels, true);
    for (tu::Text* label : labels)
        if (!label->gameObject().GetComponent<LocalizedText>())
            label->gameObject().AddComponent<LocalizedText>().key =
                tu::Localization::Main().KeyOfEnglish(label->text);
}
