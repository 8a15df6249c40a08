#pragma once
// Animates rope ends between slots: every lift, flight and lowering is a MoveData record advanced in
// each physics step until it snaps onto its target. Also counts the player's moves.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "puzzle/MoveData.h"
#include "puzzle/RopeOptions.h"

class Path;

class RopeController : public tu::Component {
    TU_COMPONENT(RopeController)
public:
    static constexpr float mTolerance = 0.05f;  // snap distance
    static constexpr float UpValue = 0.41f;     // world height a rope end is lifted to

    std::shared_ptr<::MoveData> MoveData;  // the player's current move
    std::vector<std::shared_ptr<::MoveData>> mMoveDatas;
    std::shared_ptr<::RopeOptions> mRopeOptions = std::make_shared<::RopeOptions>();

    void Initialize(std::shared_ptr<::RopeOptions> ropeOptions) { mRopeOptions = std::move(ropeOptions); }
    // Lift: straight up to UpValue, at YSpeed for a player's tap (`select`), else at Speed.
    std::shared_ptr<::MoveData> MoveY(Path* selectedPath, bool select);
    // Flight: at the current height to above `targetPath`, turning to face the centre.
    void Move(const std::shared_ptr<::MoveData>& moveData, Path* targetPath);
    // Lowering onto the record's TargetPath anchor.
    void MoveY(const std::shared_ptr<::MoveData>& moveData);
    bool IsAllDone() const;
    // Drops every record: every running animation stops where it is.
    void GameOver() { mMoveDatas.clear(); }
    void HandleMove();
    void CheckRodColors();

protected:
    void FixedUpdate() override;

private:
    void Append(const std::shared_ptr<::MoveData>& moveData);
};
