#pragma once
// The first picture the window shows before the scene renderer draws anything: a clear colour and one
// shape, enough to prove the GL context, the frame loop and screenshots work end to end.
namespace tu {

class TestPattern {
public:
    ~TestPattern();
    bool Init();
    void Draw(int width, int height, float seconds);

private:
    unsigned mProgram = 0, mVao = 0;
    int mTimeLoc = -1, mSizeLoc = -1;
};

}  // namespace tu
