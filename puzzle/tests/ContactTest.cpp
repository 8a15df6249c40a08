#include <gtest/gtest.h>

#include <algorithm>

#include "PuzzleScene.h"

using namespace puzzletest;

namespace {

bool Listed(const std::vector<int>& list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

struct ContactFixture : ::testing::Test {
    PuzzleScene s;
    // Asks for one report and lets the solver deliver it in its next step.
    void Report() {
        s.contacts->InitializeCollisionData();
        EXPECT_FALSE(s.contacts->IsDone());
        s.Step(1);
        EXPECT_TRUE(s.contacts->IsDone());
    }
    // Rope 0 hangs over rope 1 like a towel over a line: up from one side, over, steeply down.
    void Drape() {
        const float y = 0.30f;
        s.AddRopeAlong(0,
                       {{0, 0.03f, -0.10f},
                        {0, y - 0.04f, -0.05f},
                        {0, y + 0.05f, 0},
                        {0, y - 0.04f, 0.05f},
                        {0, 0.03f, 0.10f}},
                       {0, 4}, 0.0f);
        s.AddRopeAlong(1, {{-0.6f, y, 0}, {0.6f, y, 0}}, {0, 1}, 0.0f);
    }
};

TEST_F(ContactFixture, AnEmptyReportGivesAnEmptyListAndIsDone) {
    s.AddRope(0, {{-0.6f, 0.2f, -0.5f}, {0.6f, 0.2f, -0.5f}}, 1.4f);
    s.AddRope(1, {{-0.6f, 0.2f, 0.5f}, {0.6f, 0.2f, 0.5f}}, 1.4f);
    Report();
    EXPECT_TRUE(s.solver->solver().Contacts().empty());
    EXPECT_TRUE(s.contacts->CollidingActors().empty());
    EXPECT_TRUE(s.contacts->mActorToActorContacts.empty());

    // No request, no processing: the list stays as the last report left it.
    s.Step(3);
    EXPECT_TRUE(s.contacts->IsDone());
}

TEST_F(ContactFixture, SameRopeAndFarContactsAreIgnored) {
    Rope& a = s.AddRope(0, {{-0.6f, 0.2f, 0}, {0.6f, 0.2f, 0}}, 1.4f);
    Rope& b = s.AddRope(1, {{-0.6f, 0.2f, 0.2f}, {0.6f, 0.2f, 0.2f}}, 1.4f);
    const auto& solver = s.solver->solver();
    const auto pa = solver.ActorParticles(a.Actor->actorId());
    const auto pb = solver.ActorParticles(b.Actor->actorId());
    struct Case {
        const char* name;
        tu::physics::ParticleContact contact;
        size_t pairs;
    };
    const Case cases[] = {
        {"same rope", {pa[1], pa[2], 0.0f}, 0},
        {"at the close distance", {pa[1], pb[1], 0.04f}, 0},
        {"farther", {pa[1], pb[1], 0.2f}, 0},
        {"close, between the ropes", {pa[1], pb[1], 0.039f}, 2},  // filed under both orders
        {"unknown particle", {pa[1], 1 << 20, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.contacts->InitializeCollisionData();
        const tu::physics::ParticleContact report[] = {c.contact};
        s.contacts->OnContacts(solver, report);
        EXPECT_TRUE(s.contacts->IsDone());
        EXPECT_EQ(s.contacts->mActorToActorContacts.size(), c.pairs);
        EXPECT_TRUE(s.contacts->CollidingActors().empty());  // parallel ropes are never tangled
    }
}

TEST_F(ContactFixture, ARopeHangingOverAnotherTanglesBothAndBlocksTheirRods) {
    Drape();
    Rope& loose = s.AddRope(2, {{-0.6f, 0.1f, 0.8f}, {0.6f, 0.1f, 0.8f}}, 1.4f);
    Report();
    ASSERT_FALSE(s.contacts->mActorToActorContacts.empty());
    EXPECT_TRUE(Listed(s.contacts->CollidingActors(), 0));
    EXPECT_TRUE(Listed(s.contacts->CollidingActors(), 1));
    EXPECT_FALSE(Listed(s.contacts->CollidingActors(), 2));

    // A rod holding both ends of the line rope is not finished while that rope is tangled; the loose
    // rope's rod is.
    Rod& lineRod = s.AddRod(0, {0.7f, kRodBase, 0.7f});
    Rod& looseRod = s.AddRod(1, {-0.7f, kRodBase, -0.7f});
    Rope& line = *s.levels->Ropes[1];
    lineRod.Paths[0].Handle = Handle(line.Handles[0].get());
    lineRod.Paths[1].Handle = Handle(line.Handles[1].get());
    looseRod.Paths[0].Handle = Handle(loose.Handles[0].get());
    looseRod.Paths[1].Handle = Handle(loose.Handles[1].get());
    EXPECT_FALSE(lineRod.IsColorFinished());
    EXPECT_FALSE(line.IsFinished());
    EXPECT_TRUE(looseRod.IsColorFinished());
    EXPECT_TRUE(loose.IsFinished());
}

TEST_F(ContactFixture, RopesTouchingSideBySideOrCrossingFlatAreNotTangled) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> a, b;
    };
    const float r = kRopeRadius;
    const Case cases[] = {
        {"side by side on the floor",
         {{-0.5f, r, 0}, {0.5f, r, 0}},
         {{-0.5f, r, 2 * r + 0.005f}, {0.5f, r, 2 * r + 0.005f}}},
        {"crossing flat",
         {{-0.5f, 3 * r + 0.005f, -0.1f}, {0.5f, 3 * r + 0.005f, 0.1f}},
         {{0, r, -0.5f}, {0, r, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleScene local;
        local.AddRopeAlong(0, c.a, {0, 1}, 0.0f);
        local.AddRopeAlong(1, c.b, {0, 1}, 0.0f);
        local.contacts->InitializeCollisionData();
        local.Step(1);
        ASSERT_TRUE(local.contacts->IsDone());
        EXPECT_FALSE(local.contacts->mActorToActorContacts.empty());  // they do touch
        EXPECT_TRUE(local.contacts->CollidingActors().empty());
    }
}

TEST_F(ContactFixture, EachRequestHearsExactlyOneReport) {
    Drape();
    s.contacts->InitializeCollisionData();
    s.Step(1);
    ASSERT_FALSE(s.contacts->CollidingActors().empty());
    // The tangle is pulled apart without a request: the old list stands.
    s.levels->Ropes[0]->gameObject().SetActive(false);
    s.Step(2);
    EXPECT_FALSE(s.contacts->CollidingActors().empty());
    // A request made while the solver sleeps waits for it.
    s.solver->SetEnabled(false);
    s.contacts->InitializeCollisionData();
    s.Step(3);
    EXPECT_FALSE(s.contacts->IsDone());
    s.solver->SetEnabled(true);
    s.Step(1);
    EXPECT_TRUE(s.contacts->IsDone());
    EXPECT_TRUE(s.contacts->CollidingActors().empty());
}

}  // namespace
