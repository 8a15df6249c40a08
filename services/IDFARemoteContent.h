#pragma once
// Remote texts for a consent screen: its header and bottom texts from remote configuration under the
// screen's own suffix, or the scene's defaults (which then follow the player's language).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Text;
}

class IDFARemoteContent : public tu::Component {
    TU_COMPONENT(IDFARemoteContent)
public:
    tu::Ref<tu::Text> Header, Bottom;
    std::string RemoteName;
    std::string DefaultHeader, DefaultBottom;

protected:
    void OnCreate() override;
};
