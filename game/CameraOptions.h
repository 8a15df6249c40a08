#pragma once
// Camera tuning: distance from the origin and yaw about the vertical axis, with a change notification.
#include <functional>

class CameraOptions {
public:
    std::function<void()> OnValueChanged;

    float OffsetLength() const { return mOffsetLength; }
    void SetOffsetLength(float v) {
        mOffsetLength = v;
        if (OnValueChanged) OnValueChanged();
    }
    float Angle() const { return mAngle; }
    void SetAngle(float v) {
        mAngle = v;
        if (OnValueChanged) OnValueChanged();
    }

private:
    float mOffsetLength = 2.5f;
    float mAngle = 0.0f;
};
