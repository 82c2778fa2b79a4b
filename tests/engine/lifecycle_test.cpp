// Component lifecycle: the order of the hooks, starts in the next frame, switching things off,
// removal at the end of the frame or later, references that know their target is gone, and
// faults that end one step only.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

// Writes every hook it gets into the trace.
class LifeTracer : public Component {
public:
    // Counted beside the trace, for tests that only care how many steps were taken.
    int frames = 0;
    void awake() override { note(*this, "awake"); }
    void onEnable() override { note(*this, "onEnable"); }
    void start() override { note(*this, "start"); }
    void frame() override {
        ++frames;
        note(*this, "frame");
    }
    void onDisable() override { note(*this, "onDisable"); }
    void onDestroy() override { note(*this, "onDestroy"); }
};
RL_COMPONENT(LifeTracer)

// In its frame step of frame `atFrame`: spawns a copy of `tmpl` and adds a tracer to `extend`.
class LifeSpawner : public Component {
public:
    // Set both before frame `atFrame`, as they are followed there without a check.
    ObjectRef tmpl, extend;
    std::int64_t atFrame = 2;
    void frame() override {
        // An exact match, so the spawn happens in one frame only and not in every later one.
        if (gameClock().frameCount() != atFrame) return;
        activeScene().instantiate(*tmpl);
        extend->addComponent<LifeTracer>();
    }
};
RL_COMPONENT(LifeSpawner)

// Once armed, destroys `victim` in its frame step, then checks what the rest of the frame sees.
class LifeDestroyer : public Component {
public:
    ObjectRef victim;
    bool armed = false, foundAfterDestroy = false;
    void frame() override {
        // A destroyed victim still resolves until the frame ends; the pendingRemoval test keeps
        // this step from destroying it again if it runs meanwhile.
        if (!armed || !victim || victim->pendingRemoval()) return;
        activeScene().destroy(*victim);
        // Looks the victim up by name straight after the destroy, to show that the scene still
        // finds the same object.
        foundAfterDestroy = activeScene().find(victim->name()) == victim.get();
        note(*this, "destroyed " + victim->name());
    }
};
RL_COMPONENT(LifeDestroyer)

// Where its object was when it woke.
class LifePlaced : public Component {
public:
    // Copied inside awake, because reading the object later could not tell whether it was placed
    // before or after it woke.
    Vec3 wokeAt{0.0f}, wokeFacing{0.0f};
    SceneObject* wokeUnder = nullptr;
    void awake() override {
        wokeAt = object().position();
        wokeFacing = object().forward();
        wokeUnder = object().parent();
    }
};
RL_COMPONENT(LifePlaced)

// Follows `target` every frame step.
class LifeFollower : public Component {
public:
    ObjectRef target;
    int tried = 0, followed = 0;
    void frame() override {
        // Counted before the reference is followed, while `followed` is counted after. A throw in
        // between ends the step, so the gap between the two is the number of faults.
        ++tried;
        (void)target->name();
        ++followed;
    }
};
RL_COMPONENT(LifeFollower)

// Follows an empty reference in the hook named by `faultIn`.
class LifeFaulty : public Component {
public:
    // Static because awake and onEnable run inside addComponent, before the caller has an instance
    // to set anything on. Each test must therefore choose the hook first and clear it afterwards.
    static inline std::string faultIn;
    ObjectRef missing;
    void awake() override { hook("awake"); }
    void onEnable() override { hook("onEnable"); }
    void start() override { hook("start"); }
    void frame() override { hook("frame"); }
    void lateFrame() override { hook("lateFrame"); }
    void gui() override { hook("gui"); }
    void onDisable() override { hook("onDisable"); }
    void onDestroy() override { hook("onDestroy"); }

private:
    // Notes the hook before faulting, so the trace shows that it was reached even when it then
    // throws. `missing` is never set, so following it throws MissingReference.
    void hook(const char* name) {
        note(*this, name);
        if (faultIn == name) (void)missing->name();
    }
};
RL_COMPONENT(LifeFaulty)

using Lifecycle = EngineFixture;
using Strings = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunAwakeEnableStartFrameDisableDestroyInThatOrder) {
    SceneObject& o = make("Unit");
    o.addComponent<LifeTracer>();
    EXPECT_EQ(trace(), (Strings{"Unit.awake", "Unit.onEnable"})) << "awake and onEnable run at once";
    frames(2);
    // Destroyed between frames, the object still takes the step of the coming frame, the third
    // Unit.frame, and is removed when that frame ends.
    scene().destroy(o);
    frames(1);
    // One more frame, to show that nothing is traced after onDestroy.
    frames(1);
    EXPECT_EQ(trace(), (Strings{"Unit.awake", "Unit.onEnable", "Unit.start", "Unit.frame", "Unit.frame", "Unit.frame",
                                "Unit.onDisable", "Unit.onDestroy"}));
}

TEST_F(Lifecycle, StartRunsOnceInTheNextFrameAndOnlyWhileEnabled) {
    SceneObject& o = make("Unit");
    LifeTracer& t = o.addComponent<LifeTracer>();
    // Switched off before any frame has run, so the enable and disable hooks have fired but start
    // is still owed.
    t.setEnabled(false);
    frames(3);
    EXPECT_EQ(trace(), (Strings{"Unit.awake", "Unit.onEnable", "Unit.onDisable"}));
    EXPECT_EQ(t.frames, 0);

    trace().clear();
    t.setEnabled(true);
    EXPECT_EQ(trace(), (Strings{"Unit.onEnable"})) << "start waits for the next frame";
    frames(1);
    // Off and on again after start has run: onDisable and onEnable repeat, start does not.
    t.setEnabled(false);
    t.setEnabled(true);
    frames(1);
    EXPECT_EQ(trace(), (Strings{"Unit.onEnable", "Unit.start", "Unit.frame", "Unit.onDisable", "Unit.onEnable", "Unit.frame"}));
}

TEST_F(Lifecycle, ComponentsOnInactiveObjectsWakeWhenTheObjectFirstBecomesActive) {
    SceneObject& parent = make("Parent");
    // Switched off before the child exists, so the tracer is added to an object that is active
    // itself but not in its hierarchy, and its awake is held back.
    parent.setActive(false);
    SceneObject& child = make("Child", &parent);
    child.addComponent<LifeTracer>();
    SceneObject& sleeper = make("Sleeper");
    sleeper.setActive(false);
    sleeper.addComponent<LifeTracer>();
    frames(2);
    EXPECT_TRUE(trace().empty()) << dump(trace());

    parent.setActive(true);
    EXPECT_EQ(trace(), (Strings{"Child.awake", "Child.onEnable"}));
    // Off and on before the first frame: awake is not repeated, and start, still owed, runs once
    // in the frame that follows.
    parent.setActive(false);
    parent.setActive(true);
    frames(1);
    EXPECT_EQ(trace(), (Strings{"Child.awake", "Child.onEnable", "Child.onDisable", "Child.onEnable", "Child.start", "Child.frame"}));

    // One that never woke is removed without any hook.
    trace().clear();
    scene().destroy(sleeper);
    frames(1);
    EXPECT_EQ(traced("Sleeper"), Strings{});
}

TEST_F(Lifecycle, ObjectsSpawnedDuringAFrameStepStartInTheNextFrame) {
    SceneObject& tmpl = make("Drone");
    tmpl.addComponent<LifeTracer>();
    SceneObject& host = make("Host");
    LifeSpawner& spawner = make("Spawner").addComponent<LifeSpawner>();
    spawner.tmpl = tmpl;
    spawner.extend = host;
    spawner.atFrame = 2;

    for (int f = 1; f <= 3; ++f) {
        // Marks the frame boundaries in the trace, so the hooks between "#2" and "#3" are known to
        // belong to frame 2.
        note("#" + std::to_string(f));
        frames(1);
    }
    // The dot in the prefix matters: "Drone(Clone).start" does not begin with "Drone.", so the
    // copy's entries stay.
    std::erase_if(trace(), [](const std::string& e) { return e.rfind("Drone.", 0) == 0; });  // the template's own steps
    // The copy and the added component wake at once, inside frame 2, but take no step in it. In
    // frame 3 both starts come before either frame step.
    EXPECT_EQ(trace(), (Strings{"#1", "#2", "Drone(Clone).awake", "Drone(Clone).onEnable", "Host.awake", "Host.onEnable", "#3",
                                "Drone(Clone).start", "Host.start", "Drone(Clone).frame", "Host.frame"}));
}

TEST_F(Lifecycle, SpawnedCopyOfAHiddenTemplateWakesOnlyWhenShown) {
    SceneObject& tmpl = make("Ghost");
    tmpl.addComponent<LifeTracer>();
    // The template was active when its tracer was added, so it has already woken. Its hooks are
    // cleared from the trace, leaving only what the copy does.
    tmpl.setActive(false);
    trace().clear();
    SceneObject& copy = scene().instantiate(tmpl, Vec3{3, 0, 0}, kIdentity);
    frames(1);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(trace().empty()) << dump(trace());
    copy.setActive(true);
    frames(1);
    EXPECT_EQ(trace(), (Strings{"Ghost(Clone).awake", "Ghost(Clone).onEnable", "Ghost(Clone).start", "Ghost(Clone).frame"}));
}

TEST_F(Lifecycle, SpawnedCopyWakesWhereItWasPlaced) {
    SceneObject& tmpl = make("Shell");
    tmpl.setLocalPosition({9, 9, 9});
    tmpl.addComponent<LifePlaced>();
    SceneObject& rack = make("Rack");
    // The parent is off the origin so that the placement's space shows: position {1, 2, 3} must
    // hold in the world, not on top of the rack's height of 5.
    rack.setLocalPosition({0, 5, 0});
    SceneObject& copy = scene().instantiate(tmpl, Vec3{1, 2, 3}, fromEuler(0, 90, 0), &rack);
    const LifePlaced* p = copy.getComponent<LifePlaced>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(near(p->wokeAt, {1, 2, 3}));
    // A turn of 90 degrees about y points forward along +x, which proves the rotation was also in
    // place before awake.
    EXPECT_TRUE(near(p->wokeFacing, {1, 0, 0}));
    EXPECT_EQ(p->wokeUnder, &rack);
}

TEST_F(Lifecycle, SwitchingOffAComponentOrAnAncestorStopsFrameSteps) {
    SceneObject& squad = make("Squad");
    SceneObject& member = make("Member", &squad);
    LifeTracer& own = make("Loner").addComponent<LifeTracer>();
    LifeTracer& m = member.addComponent<LifeTracer>();
    frames(2);
    ASSERT_EQ(own.frames, 2);
    ASSERT_EQ(m.frames, 2);

    // Two ways to stop the steps: the component's own switch, and an ancestor's. The second leaves
    // the member's own flags true, so only the combined queries, activeInHierarchy and
    // isActiveAndEnabled, turn false.
    own.setEnabled(false);
    squad.setActive(false);
    EXPECT_TRUE(member.activeSelf());
    EXPECT_FALSE(member.activeInHierarchy());
    EXPECT_FALSE(m.isActiveAndEnabled());
    EXPECT_TRUE(m.enabled());
    frames(3);
    EXPECT_EQ(own.frames, 2);
    EXPECT_EQ(m.frames, 2);
    // One entry after three frames: the hook fires on the change, not in every frame spent
    // switched off.
    EXPECT_EQ(traced("Member.onDisable").size(), 1u);
    EXPECT_EQ(traced("Loner.onDisable").size(), 1u);

    own.setEnabled(true);
    squad.setActive(true);
    frames(1);
    EXPECT_EQ(own.frames, 3);
    EXPECT_EQ(m.frames, 3);
    EXPECT_EQ(traced("Member.start").size(), 1u) << "start runs once";
}

TEST_F(Lifecycle, DestroyedObjectStaysUsableForTheRestOfTheFrameAndGoesAtItsEnd) {
    LifeDestroyer& d = make("Killer").addComponent<LifeDestroyer>();
    SceneObject& victim = make("Victim");
    // Limb gets its tracer before its parent does, and the expected frame steps follow that order.
    // The removal hooks run the other way, parent first, and all onDisable calls come before the
    // first onDestroy.
    make("Limb", &victim).addComponent<LifeTracer>();
    victim.addComponent<LifeTracer>();
    d.victim = victim;
    frames(1);  // start and first frame steps of everything
    trace().clear();
    // Armed only now, so that the first frame's start hooks are out of the trace and the destroy
    // happens in the middle of a frame step.
    d.armed = true;
    frames(1);
    EXPECT_TRUE(d.foundAfterDestroy);
    // The victim still took its frame step after being destroyed; both pieces go at the frame's end,
    // each switched off before it is removed.
    EXPECT_EQ(trace(), (Strings{"Killer.destroyed Victim", "Limb.frame", "Victim.frame", "Victim.onDisable", "Limb.onDisable",
                                "Victim.onDestroy", "Limb.onDestroy"}));
    EXPECT_EQ(scene().find("Victim"), nullptr);
    EXPECT_FALSE(d.victim);
}

TEST_F(Lifecycle, DelayedRemovalHappensInTheFirstFrameWhoseGameTimeReachesTheDelay) {
    struct Case {
        float delay, timeScale;
        std::int64_t frame;  // 1/60 s frames; float(1/60) is a hair above 1/60, so k frames reach k/60
    };
    // The delay is game time: 1 s at half scale takes 120 frames instead of 60. At scale 0 the
    // clock stands still, so the removal never comes, written as -1.
    const Case cases[] = {{1.0f, 1.0f, 60}, {0.25f, 1.0f, 15}, {1.0f, 0.5f, 120}, {0.5f, 0.0f, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << k.delay << " at time scale " << k.timeScale);
        // Builds a new engine for each case by hand, as the frame compared below is an absolute
        // count and must start from zero.
        TearDown();
        SetUp();
        clock().setTimeScale(k.timeScale);
        SceneObject& o = make("Debris");
        o.addComponent<LifeTracer>();
        scene().destroy(o, k.delay);
        const ObjectRef ref(o);
        // The limit of 300 lies well above the longest wait, 120 frames. Running into it gives -1,
        // which is what the stopped clock must produce.
        const int ran = stepUntil([&] { return !ref; }, 300);
        if (k.frame < 0) {
            EXPECT_EQ(ran, -1);
            continue;
        }
        ASSERT_GT(ran, 0);
        EXPECT_EQ(clock().frameCount(), k.frame);
        // The game time of the frame before. Together the checks pin the first frame that reaches
        // the delay: for 0.25 s, frame 14 stands at about 0.233 and frame 15 at 0.25.
        const double before = clock().timePrecise() - clock().deltaTime();
        EXPECT_GE(clock().timePrecise(), k.delay);
        EXPECT_LT(before, k.delay);
        EXPECT_EQ(traced("Debris.onDestroy").size(), 1u);
    }
}

TEST_F(Lifecycle, ReferencesReadEmptyOnceTheirTargetIsRemoved) {
    SceneObject& tank = make("Tank");
    SceneObject& turret = make("Turret", &tank);
    LifeTracer& turretPart = turret.addComponent<LifeTracer>();
    SceneObject& truck = make("Truck");
    LifeTracer& cargo = truck.addComponent<LifeTracer>();
    const ObjectRef tankRef(tank), turretRef(turret);
    const Ref<LifeTracer> turretPartRef(turretPart), cargoRef(cargo);
    // A reference to the base type made from one to the derived type; it must empty together with
    // the one it came from.
    const Ref<Component> asComponent(cargoRef);
    const ObjectRef unset;

    // Destroying the tank takes its child turret along, while destroying `cargo` removes one
    // component and leaves the truck.
    scene().destroy(tank);
    scene().destroy(cargo);
    EXPECT_EQ(tankRef.get(), &tank) << "removal waits for the end of the frame";
    EXPECT_EQ(cargoRef.get(), &cargo);
    frames(1);

    for (const ObjectRef* r : {&tankRef, &turretRef}) {
        EXPECT_EQ(r->get(), nullptr);
        EXPECT_FALSE(*r);
        // An emptied reference still remembers that it once had a target. That is what lets the
        // messages below say "removed" for one and "unset" for the other.
        EXPECT_TRUE(r->wasSet());
        EXPECT_THROW((void)(*r)->name(), MissingReference);
    }
    EXPECT_FALSE(turretPartRef);
    EXPECT_FALSE(cargoRef);
    EXPECT_FALSE(asComponent);
    try {
        (void)cargoRef->frames;
        ADD_FAILURE() << "following a removed component must throw";
    } catch (const MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("removed"), std::string::npos) << e.what();
    }
    try {
        (void)unset->name();
        ADD_FAILURE() << "following an unset reference must throw";
    } catch (const MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("unset"), std::string::npos) << e.what();
    }
    // Removing a component leaves its object.
    EXPECT_EQ(scene().find("Truck"), &truck);
    EXPECT_EQ(truck.getComponent<LifeTracer>(), nullptr);
    EXPECT_EQ(truck.components().size(), 0u);
}

TEST_F(Lifecycle, MissingReferenceEndsOnlyThatFrameStepAndIsLoggedOnce) {
    // Captures debug lines too, which the count of repeats below relies on.
    LogCapture log;
    LifeFollower& gunner = make("Gunner").addComponent<LifeFollower>();
    LifeTracer& next = make("Next").addComponent<LifeTracer>();
    frames(5);
    EXPECT_EQ(gunner.tried, 5) << "the faulty component still gets its step every frame";
    EXPECT_EQ(gunner.followed, 0);
    EXPECT_EQ(next.frames, 5) << "the component after it still runs";
    // Five frames give five equal faults: one error line and four debug lines.
    ASSERT_EQ(linesAt(log, LogLevel::Error), 1) << dump(log);
    EXPECT_EQ(linesAt(log, LogLevel::Error, "LifeFollower"), 1) << dump(log);
    EXPECT_EQ(linesAt(log, LogLevel::Error, "\"Gunner\""), 1) << dump(log);
    EXPECT_EQ(linesAt(log, LogLevel::Error, "unset reference"), 1) << dump(log);
    EXPECT_EQ(linesAt(log, LogLevel::Debug), 4) << "repeats drop to debug level\n" << dump(log);

    // Pointed at something, it works; once that is removed, the new fault is logged once more.
    SceneObject& target = make("Target");
    gunner.target = target;
    frames(1);
    EXPECT_EQ(gunner.followed, 1);
    // Destroyed between frames, the target lasts through the next one, so `followed` reaches 2.
    // The other two frames fault, but as "removed" instead of "unset", which counts as a new fault
    // and adds a single error line.
    scene().destroy(target);
    frames(3);
    EXPECT_EQ(gunner.followed, 2) << "still there in the frame it was destroyed in";
    EXPECT_EQ(linesAt(log, LogLevel::Error), 2) << dump(log);
    EXPECT_EQ(linesAt(log, LogLevel::Error, "removed"), 1) << dump(log);
}

TEST_F(Lifecycle, FaultInAnyHookEndsOnlyThatHook) {
    const char* hooks[] = {"awake", "onEnable", "start", "frame", "lateFrame", "gui", "onDisable", "onDestroy"};
    for (const char* hook : hooks) {
        SCOPED_TRACE(hook);
        trace().clear();
        // Must come before addComponent, which already runs awake and onEnable.
        LifeFaulty::faultIn = hook;
        LogCapture log(LogLevel::Warn);
        SceneObject& o = make(std::string("Faulty-") + hook);
        o.addComponent<LifeFaulty>();
        LifeTracer& bystander = make("Bystander").addComponent<LifeTracer>();
        frames(2);
        // Off and on between frames makes onDisable and onEnable run a second time, while start
        // must not.
        o.setActive(false);
        o.setActive(true);
        scene().destroy(o);
        frames(1);
        // Cleared only after the last frame, since onDestroy is one of the hooks to fault.
        LifeFaulty::faultIn.clear();

        const std::string who = "Faulty-" + std::string(hook);
        // Three frames in all: two before the switch, one after the destroy. Only the first has
        // start in it, and the last ends with the removal hooks.
        EXPECT_EQ(traced(who), (Strings{who + ".awake", who + ".onEnable", who + ".start", who + ".frame", who + ".lateFrame",
                                        who + ".gui", who + ".frame", who + ".lateFrame", who + ".gui", who + ".onDisable",
                                        who + ".onEnable", who + ".frame", who + ".lateFrame", who + ".gui", who + ".onDisable",
                                        who + ".onDestroy"}))
            << "every hook after the faulty one still runs";
        EXPECT_EQ(bystander.frames, 3);
        // A fault in frame, lateFrame or gui happens three times here, yet only one line may be
        // logged at this level.
        ASSERT_EQ(linesAt(log, LogLevel::Error), 1) << dump(log);
        EXPECT_EQ(linesAt(log, LogLevel::Error, "LifeFaulty on \"" + who + "\" (" + hook + ")"), 1) << dump(log);
        // Removes this round's bystander so that the next round does not begin with an old one
        // still stepping.
        scene().destroy(bystander.object());
        frames(1);
    }
}

}  // namespace
}  // namespace rl::test
