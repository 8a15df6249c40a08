/*
 * Checks the order and count of component hooks, deferred destruction, cloning, lookup and
 * reparenting by driving a Scene by hand. Probe components append to the shared gCalls log, and
 * Take empties it, so a comparison covers just the calls since the previous Take. Hooks caused by
 * setup are dropped with a bare Take before the step under test. No frame loop runs here: updates
 * and end-of-frame release happen when a test calls them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"

using namespace tu;

namespace {

std::vector<std::string> gCalls;

// Records every hook as "name.hook".
class Probe : public Component {
    TU_COMPONENT(Probe)
public:
    explicit Probe(std::string tag = "", int order = 0) : tag(std::move(tag)), order(order) {}
    std::string tag;
    int order;
    int ExecutionOrder() const override { return order; }
    Ref<Probe> buddy;
    Ref<GameObject> target;
    std::vector<Ref<Probe>> friends;
    int counter = 0;

protected:
    // The tag is an ordinary copied field, so a cloned Probe logs under the same name as its
    // original.
    void Log(const char* hook) { gCalls.push_back(tag + "." + hook); }
    void OnCreate() override { Log("create"); }
    void OnEnable() override { Log("enable"); }
    void OnStart() override { Log("start"); }
    void Update() override { Log("update"); }
    void FixedUpdate() override { Log("fixed"); }
    void LateUpdate() override { Log("late"); }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    // The log is global and outlives each fixture's Scene, so calls left by an earlier test must
    // be dropped here.
    void SetUp() override { gCalls.clear(); }
    Scene scene;
    std::vector<std::string> Take() { return std::exchange(gCalls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(SceneTest, NestedActivationRunsCreateThenEnableInHierarchyOrder) {
    GameObject& root = scene.CreateObject("root");
    root.SetActive(false);
    GameObject& child = scene.CreateObject("child", &root);
    GameObject& grandchild = scene.CreateObject("grandchild", &child);
    root.AddComponent<Probe>("r");
    child.AddComponent<Probe>("c");
    grandchild.AddComponent<Probe>("g");
    EXPECT_TRUE(Take().empty()) << "nothing runs inside an inactive hierarchy";

    root.SetActive(true);
    // Two passes over the batch: every create comes before the first enable, so an OnEnable can
    // rely on the others having been created.
    EXPECT_EQ(Take(), (Calls{"r.create", "c.create", "g.create", "r.enable", "c.enable", "g.enable"}));

    child.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"c.disable", "g.disable"}));
    root.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"r.disable"})) << "already inactive children get no second disable";
    // Sets just the child's own flag; it takes effect when root comes back, which is why c and g
    // enable below.
    child.SetActive(true);
    EXPECT_TRUE(Take().empty()) << "child is still under an inactive parent";
    root.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"r.enable", "c.enable", "g.enable"})) << "create runs only once";
}

TEST_F(SceneTest, StartRunsOnceBeforeFirstUpdateAndUpdatesFollowExecutionOrder) {
    GameObject& a = scene.CreateObject("a");
    a.AddComponent<Probe>("late", 10);
    a.AddComponent<Probe>("early", -5);
    a.AddComponent<Probe>("mid", 0);
    // Create and enable already ran inside AddComponent because the object is active; drop them.
    Take();
    scene.RunUpdate();
    // Added as 10, -5, 0 but run as -5, 0, 10; every start comes before the first update.
    EXPECT_EQ(Take(),
              (Calls{"early.start", "mid.start", "late.start", "early.update", "mid.update", "late.update"}));
    scene.RunFixedUpdate();
    scene.RunLateUpdate();
    EXPECT_EQ(Take(),
              (Calls{"early.fixed", "mid.fixed", "late.fixed", "early.late", "mid.late", "late.late"}));
}

TEST_F(SceneTest, ExecutionOrderDecidesCreationOrderAcrossTheTree) {
    GameObject& root = scene.CreateObject("root");
    root.SetActive(false);
    scene.CreateObject("reader", &root).AddComponent<Probe>("reader", 0);
    // Lower order wins over sibling position. The inactive root matters: it holds both back into
    // one batch, whereas under an active root the reader would be created as soon as it was added.
    scene.CreateObject("store", &root).AddComponent<Probe>("store", -100);
    root.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"store.create", "reader.create", "store.enable", "reader.enable"}));
}

TEST_F(SceneTest, DisabledComponentGetsNoUpdatesAndReenables) {
    Probe& p = scene.CreateObject("a").AddComponent<Probe>("p");
    scene.RunUpdate();
    Take();
    p.SetEnabled(false);
    scene.RunUpdate();
    EXPECT_EQ(Take(), (Calls{"p.disable"}));
    p.SetEnabled(true);
    scene.RunUpdate();
    EXPECT_EQ(Take(), (Calls{"p.enable", "p.update"}));
}

TEST_F(SceneTest, DestroyIsDeferredButHandlesTestFalseAtOnce) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = scene.CreateObject("b", &a);
    Probe& p = b.AddComponent<Probe>("p");
    Ref<GameObject> ha(a), hb(b);
    Ref<Probe> hp(p);
    Take();

    scene.Destroy(a);
    // Destroying a also invalidates handles to its child and to the child's component, before any
    // memory is released.
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    EXPECT_FALSE(hp);
    EXPECT_EQ(scene.Find("a"), nullptr);
    EXPECT_EQ(Take(), (Calls{"p.disable"}));
    scene.RunUpdate();
    EXPECT_TRUE(Take().empty()) << "a destroyed component never updates";
    scene.EndOfFrame();
    // OnDestroy waits for the end of the frame, and the component has left the live list by then.
    EXPECT_EQ(Take(), (Calls{"p.destroy"}));
    EXPECT_EQ(scene.liveComponentCount(), 0u);
}

TEST_F(SceneTest, DestroyFromInsideUpdateIsSafe) {
    class Killer : public Component {
        TU_COMPONENT(Killer)
    public:
        Ref<GameObject> victim;
        void Update() override {
            if (victim) scene().Destroy(*victim);
            // Destroys its own object while its Update is still running; this works because
            // release waits for EndOfFrame.
            scene().Destroy(gameObject());
        }
    };
    GameObject& v = scene.CreateObject("victim");
    // Order 5 puts the victim later in the same pass, so its update is still pending when it is
    // destroyed.
    v.AddComponent<Probe>("v", 5);
    scene.CreateObject("killer").AddComponent<Killer>().victim = v;
    scene.RunUpdate();
    scene.EndOfFrame();
    EXPECT_EQ(scene.rootCount(), 0u);
    Calls calls = Take();
    // Counts just the update, since the victim's start hook may already have run before the
    // killer's update.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "v.update"), 0) << "the victim runs after the killer";
}

TEST_F(SceneTest, InstantiateCopiesFieldsAndRemapsInternalReferences) {
    GameObject& holder = scene.CreateObject("templates");
    // Keeps the originals from running hooks, so every logged call comes from the copy.
    holder.SetActive(false);
    GameObject& outside = scene.CreateObject("outside");
    GameObject& tmpl = scene.CreateObject("Rope", &holder);
    GameObject& end = scene.CreateObject("End", &tmpl);
    Probe& a = tmpl.AddComponent<Probe>("a");
    Probe& b = end.AddComponent<Probe>("b");
    a.counter = 7;
    a.buddy = b;
    a.target = outside;
    // Handles inside a vector must be remapped too, including one to the component itself.
    a.friends = {Ref<Probe>(b), Ref<Probe>(a)};
    b.buddy = a;
    b.target = end;

    // No parent is given, so the copy becomes a root and, with its own flag on, is active at once.
    GameObject& copy = scene.Instantiate(tmpl);
    Probe* ca = copy.GetComponent<Probe>();
    ASSERT_NE(ca, nullptr);
    GameObject* cend = copy.Find("End");
    ASSERT_NE(cend, nullptr);
    Probe* cb = cend->GetComponent<Probe>();
    EXPECT_EQ(ca->counter, 7);
    EXPECT_EQ(ca->buddy.get(), cb);
    EXPECT_EQ(ca->target.get(), &outside) << "references outside the template are kept";
    ASSERT_EQ(ca->friends.size(), 2u);
    EXPECT_EQ(ca->friends[0].get(), cb);
    EXPECT_EQ(ca->friends[1].get(), ca);
    EXPECT_EQ(cb->buddy.get(), ca);
    EXPECT_EQ(cb->target.get(), cend);
    EXPECT_EQ(a.buddy.get(), &b) << "the original is untouched";
    EXPECT_EQ(Take(), (Calls{"a.create", "b.create", "a.enable", "b.enable"}))
        << "hooks run on the copy only, after it is complete";
}

TEST_F(SceneTest, InstantiatedCopyOfInactiveRootStaysInactiveUntilActivated) {
    GameObject& tmpl = scene.CreateObject("Rod");
    tmpl.AddComponent<Probe>("t");
    tmpl.SetActive(false);
    Take();
    GameObject& copy = scene.Instantiate(tmpl);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(Take().empty());
    copy.SetActive(true);
    // The original had already run its create, yet the copy runs its own: lifecycle state is not
    // carried over.
    EXPECT_EQ(Take(), (Calls{"t.create", "t.enable"}));
}

TEST_F(SceneTest, FindByNameAndPathAndSiblingOrder) {
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& hud = scene.CreateObject("Hud", &canvas);
    GameObject& coins = scene.CreateObject("Coins", &hud);
    GameObject& hidden = scene.CreateObject("Hidden", &hud);
    hidden.SetActive(false);
    EXPECT_EQ(scene.Find("Coins"), &coins);
    EXPECT_EQ(scene.Find("Canvas/Hud/Coins"), &coins);
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(scene.FindIncludingInactive("Hidden"), &hidden);
    // Lookup from an object does see inactive children, unlike scene.Find.
    EXPECT_EQ(canvas.Find("Hud/Hidden"), &hidden);
    EXPECT_EQ(scene.Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(coins.Path(), "Canvas/Hud/Coins");

    EXPECT_EQ(hidden.GetSiblingIndex(), 1);
    hidden.SetAsFirstSibling();
    EXPECT_EQ(hidden.GetSiblingIndex(), 0);
    EXPECT_EQ(&hud.GetChild(1), &coins);
    // An index past the end is clamped to the last place, here 1 of two children.
    coins.SetSiblingIndex(99);
    EXPECT_EQ(coins.GetSiblingIndex(), 1);
}

TEST_F(SceneTest, ReparentingUnderInactiveParentDisables) {
    GameObject& off = scene.CreateObject("off");
    off.SetActive(false);
    GameObject& a = scene.CreateObject("a");
    a.AddComponent<Probe>("a");
    Take();
    a.SetParent(&off);
    EXPECT_FALSE(a.activeInHierarchy());
    EXPECT_EQ(Take(), (Calls{"a.disable"}));
    a.SetParent(nullptr);
    EXPECT_EQ(Take(), (Calls{"a.enable"}));
    off.SetParent(&a);
    a.SetParent(&off);  // a cycle is refused
    // The object off is already under a, so the second call leaves a as a root.
    EXPECT_EQ(a.parent(), nullptr);
}

TEST_F(SceneTest, LifeEpochChangesWhenObjectLeavesHierarchyNotWhenComponentDisabled) {
    GameObject& a = scene.CreateObject("a");
    Probe& p = a.AddComponent<Probe>("p");
    uint32_t e0 = p.lifeEpoch();
    // Switching the component alone keeps the epoch; switching its object raises it, by an amount
    // the test leaves open.
    p.SetEnabled(false);
    p.SetEnabled(true);
    EXPECT_EQ(p.lifeEpoch(), e0);
    a.SetActive(false);
    a.SetActive(true);
    EXPECT_GT(p.lifeEpoch(), e0);
}

TEST_F(SceneTest, ActivationHookThatDeactivatesASiblingIsRespected) {
    class Closer : public Component {
        TU_COMPONENT(Closer)
    public:
        Ref<GameObject> other;
        void OnEnable() override { other->SetActive(false); }
    };
    GameObject& root = scene.CreateObject("root");
    root.SetActive(false);
    GameObject& first = scene.CreateObject("first", &root);
    GameObject& second = scene.CreateObject("second", &root);
    // The handle is set while root is inactive; under an active root OnEnable would run inside
    // AddComponent, before other is assigned.
    first.AddComponent<Closer>().other = second;
    second.AddComponent<Probe>("s");
    root.SetActive(true);
    // No disable is logged either, because the Probe never reached the enabled state.
    EXPECT_EQ(Take(), (Calls{"s.create"})) << "second was created with the batch but never enabled";
    EXPECT_FALSE(second.activeInHierarchy());
}

}  // namespace
