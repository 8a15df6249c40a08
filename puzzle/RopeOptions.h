#pragma once
// Lerp speeds of rope-end moves, in fractions of a leg per second.
class RopeOptions {
public:
    float Speed = 1.9f;   // flights, lowering and level-building lifts: a leg takes at most 0.53 s
    float YSpeed = 2.4f;  // the lift after a player's tap: at most 0.42 s
};
