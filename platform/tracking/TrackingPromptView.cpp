/*
 * Shows the content object exactly while a request waits, and refreshes right after a button's
 * answer so the dialog need not wait for the next Update.
 */
#include "platform/tracking/TrackingPromptView.h"

#include "platform/core/GameObject.h"
#include "platform/tracking/TrackingAuthorization.h"

namespace tu::tracking {

TrackingAuthorization& TrackingPromptView::Authorization() const {
    return authorization ? *authorization : TrackingAuthorization::Main();
}

void TrackingPromptView::OnAllow() {
    Authorization().Answer(true);
    Refresh();
}

void TrackingPromptView::OnDeny() {
    Authorization().Answer(false);
    Refresh();
}

void TrackingPromptView::Refresh() {
    const bool up = Authorization().Prompting();
    // Acts only on a difference, since this runs every frame.
    if (content && content->activeSelf() != up) content->SetActive(up);
}

}  // namespace tu::tracking
