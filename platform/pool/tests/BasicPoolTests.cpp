/*
 * Takes a pool of two through its cycle: creation, handing out both copies, running dry, and reuse
 * of a returned copy. A small component counts its enable calls, which tells making a copy apart
 * from activating it. The steps share one pool, so each relies on the state the earlier ones left.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/pool/BasicPool.h"

using namespace tu;

namespace {

class Counter : public Component {
    TU_COMPONENT(Counter)
public:
    int enables = 0;

protected:
    void OnEnable() override { ++enables; }
};

TEST(BasicPool, HandsOutInactiveCopiesInOrderAndNeverGrows) {
    Scene scene;
    GameObject& templates = scene.CreateObject("Templates");
    templates.SetActive(false);
    GameObject& tmpl = scene.CreateObject("PufEffect", &templates);
    tmpl.AddComponent<Counter>();
    GameObject& parent = scene.CreateObject("Effects");
    BasicPool pool(tmpl, &parent, 2);
    ASSERT_EQ(pool.Objects().size(), 2u);
    for (auto& o : pool.Objects()) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->parent(), &parent);
        EXPECT_EQ(o->GetComponent<Counter>()->enables, 0) << "copies are made without running their hooks";
    }

    GameObject* a = pool.GetInstance();
    GameObject* b = pool.GetInstance();
    EXPECT_EQ(a, pool.Objects()[0].get());
    EXPECT_EQ(b, pool.Objects()[1].get());
    EXPECT_TRUE(a->activeSelf());

    LogCapture log;
    EXPECT_EQ(pool.GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("There is none object left in the pool PufEffect"));
    EXPECT_EQ(pool.Objects().size(), 2u);

    b->SetActive(false);  // back to the pool
    // The first copy is still active, so the search passes it and stops at the second.
    EXPECT_EQ(pool.GetInstance(), b);
    // One enable from the first hand-out and one from the reuse.
    EXPECT_EQ(b->GetComponent<Counter>()->enables, 2);
}

}  // namespace
