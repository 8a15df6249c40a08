#pragma once
// A rod of an animated level, on a grid of 0.7-unit cells; cell (1, 1) is the origin.
#include <cstdint>
#include <glm/vec3.hpp>

struct StickData {
    int32_t X_Position = 0;
    int32_t Y_Position = 0;
    bool IsLocked = false;

    glm::vec3 Position() const {
        return {float(X_Position) * 0.7f - 0.7f, 0.033f, float(Y_Position) * 0.7f - 0.7f};
    }
};
