#pragma once
// The key of one ordered rope pair in the contact map: (A, B) and (B, A) are different keys.
#include "platform/physics/Ids.h"

class ActorContactInfo {
public:
    ActorContactInfo(int thisRopeIndex, int otherRopeIndex)
        : ThisRopeIndex(thisRopeIndex), OtherRopeIndex(otherRopeIndex) {}
    ActorContactInfo(int thisRopeIndex, int otherRopeIndex, tu::physics::ActorId actor1,
                     tu::physics::ActorId actor2)
        : ThisRopeIndex(thisRopeIndex), OtherRopeIndex(otherRopeIndex), Actor1(actor1), Actor2(actor2) {}

    int ThisRopeIndex = 0;
    int OtherRopeIndex = 0;
    tu::physics::ActorId Actor1;  // actor of the contact's first particle
    tu::physics::ActorId Actor2;  // actor of its second particle

    bool SameRopes(int thisRopeIndex, int otherRopeIndex) const {
        return ThisRopeIndex == thisRopeIndex && OtherRopeIndex == otherRopeIndex;
    }
};
