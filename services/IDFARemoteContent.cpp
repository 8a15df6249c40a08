/*
 * Fills a consent screen's header and bottom texts on creation, skipping either one the scene left
 * unset.
 */
#include "services/IDFARemoteContent.h"

#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

void IDFARemoteContent::OnCreate() {
    if (Header) Header->text = PangolinConnection::GetIDFAConsentHeaderText(RemoteName, DefaultHeader);
    if (Bottom) Bottom->text = PangolinConnection::GetIDFAConsentBottomText(RemoteName, DefaultBottom);
}
