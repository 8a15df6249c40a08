/*
 * Tracks the active clone context per thread and redirects copied handles to the matching copies,
 * replacing pointer and life token together.
 */
#include "platform/core/Object.h"

namespace tu {

thread_local CloneContext* CloneContext::sActive = nullptr;

CloneContext::CloneContext() : mPrevious(sActive) {
    sActive = this;
}
CloneContext::~CloneContext() {
    sActive = mPrevious;
}

void CloneContext::Remap() {
    for (RefBase* r : mRefs) {
        auto it = mMap.find(r->mObject);
        // Targets outside the copied tree stay as they are.
        if (it == mMap.end()) continue;
        r->mObject = it->second;
        r->mToken = it->second->Token();
    }
    mRefs.clear();
}

}  // namespace tu
