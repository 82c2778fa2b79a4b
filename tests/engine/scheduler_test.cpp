// Delayed and repeating invocations, and timed sequences: when they run on the game clock,
// how the time scale moves them, and how they end with their owner.
#include <cstdint>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

using Strings = std::vector<std::string>;

// The frame count is read at the moment of the call, so a step that runs before any frame has been
// stepped gets "@0". The expected strings in the tests below are built in this same form.
std::string at(std::string_view what) { return std::string(what) + " @" + std::to_string(gameClock().frameCount()); }

// Invoked operations note the frame they ran in.
class SchedTicker : public Component {
public:
    // One run with the two game times that bracket it. A run is on time when its due time lies
    // after `previous` and no later than `time`.
    struct Run {
        std::int64_t frame;
        double time;      // game time of that frame
        double previous;  // game time of the frame before
    };
    std::vector<Run> ticks;
    // With -1 the self-cancel stays off, because the size of `ticks` is never negative.
    int cancelAfter = -1;         // Tick cancels itself after this many runs
    std::int64_t invokeInFrame = -1;  // the frame step of this frame invokes Tick with no delay
    // The run is recorded before the cancel check, so the current run counts towards
    // `cancelAfter`: with 3, the third run cancels the rest.
    void Tick() {
        const GameClock& c = gameClock();
        // The time of the frame before is worked out by taking this frame's step off the current
        // time. At 60 frames a second, a run in frame 60 gets about 1.0 and 0.983.
        ticks.push_back({c.frameCount(), c.timePrecise(), c.timePrecise() - c.deltaTime()});
        note(*this, at("Tick"));
        if (static_cast<int>(ticks.size()) == cancelAfter) cancelInvoke("Tick");
    }
    void Other() { note(*this, at("Other")); }
    void Chain() {  // an invocation that makes another with no delay
        note(*this, at("Chain"));
        invoke("Tick", 0);
    }
    // The comparison is for equality, so the invocation is made in one frame and not again later.
    // The frame step comes before the frame's invocations, which makes this the case where a delay
    // of zero could still be met in the same frame.
    void frame() override {
        if (gameClock().frameCount() == invokeInFrame) invoke("Tick", 0);
    }
};
RL_COMPONENT(SchedTicker, RL_OPERATIONS(Tick, Other, Chain))

// Counts the sequence locals alive, to see that a cut-off sequence destroys them.
struct Alive {
    // Copying is deleted so that one increment is matched by one decrement. A copy would lower the
    // count without having raised it.
    int* count;
    explicit Alive(int& c) : count(&c) { ++*count; }
    ~Alive() { --*count; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
};

class SchedSequencer : public Component {
public:
    // One counter serves the sequences of all SchedSequencer components, and it outlives any
    // scene, so the fixture's SetUp has to put it back to zero.
    static inline int alive = 0;
    // `missing` is left unset on purpose, for faulty() to follow. `other` must be set by the test
    // before switchOther() gets past its wait.
    ObjectRef missing, other;

    // Notes "label 0 @frame" at once, then "label i @frame" after the i-th wait.
    Sequence script(std::string label, std::vector<SequenceWait> waits) {
        // The probe lives in the coroutine's frame, so it goes either when the body ends or when
        // the suspended sequence is destroyed. Label and waits are taken by value for the same
        // reason: references to the caller's temporaries would dangle after the first suspension.
        Alive probe(alive);
        note(at(label + " 0"));
        // With no waits the loop is skipped and the sequence ends within its first step, which
        // several tests use to get a sequence that is finished at once.
        for (std::size_t i = 0; i < waits.size(); ++i) {
            co_await waits[i];
            note(at(label + " " + std::to_string(i + 1)));
        }
    }
    // Switches its own object off (or asks for its removal) in step `when`, then tries to go on.
    Sequence selfEnding(int when, bool remove) {
        // With `when` 2 the steps note "went on 0", "went on 1" and "ended 2". Whether "went on 2"
        // follows depends on the object still being there and active when the next frame would
        // resume the sequence.
        Alive probe(alive);
        for (int i = 0;; ++i) {
            if (i == when) {
                // Both calls act on the object that owns the running coroutine. Its frame has to
                // last until this step suspends, since the note below and the wait after it still
                // use it.
                if (remove) activeScene().destroy(object());
                else object().setActive(false);
                note(at("ended " + std::to_string(i)));
            }
            co_await nextFrame();
            note(at("went on " + std::to_string(i)));
            // Bounds the loop, so a sequence that is wrongly kept alive still finishes instead of
            // running on for as long as frames are stepped.
            if (i > 5) co_return;
        }
    }
    // Follows the empty reference in step `when`.
    Sequence faulty(int when) {
        Alive probe(alive);
        for (int i = 0; i < 5; ++i) {
            // Noted before the reference is followed, so the failing step leaves a line too: with
            // `when` 2 the trace holds steps 0, 1 and 2, and a step 3 would show that the sequence
            // survived.
            note(at("faulty " + std::to_string(i)));
            if (i == when) (void)missing->name();
            co_await nextFrame();
        }
    }
    // Switches `other` off in its first resumed step.
    Sequence switchOther() {
        // Waits first, so the switch happens while the scheduler is resuming the sequences of a
        // frame, with the other object's sequence due in that same frame.
        co_await nextFrame();
        other->setActive(false);
        note(at("switched other off"));
    }
};
RL_COMPONENT(SchedSequencer)

// Marks the phases of the frame, for placing sequence steps and invocations among them.
class SchedPhase : public Component {
public:
    void start() override { note(at("start")); }
    void frame() override { note(at("frame")); }
    void lateFrame() override { note(at("late")); }
    void gui() override { note(at("gui")); }
    void Ping() { note(at("invocation")); }
    // Passes through the starting call, the next frame's step and two ends of frames, leaving a
    // note at each for comparison with the component's own phases.
    Sequence phases() {
        note(at("seq first"));
        co_await nextFrame();
        note(at("seq next"));
        co_await endOfFrame();
        note(at("seq end"));
        // lateComer() runs up to its wait inside this call, so its wait is made before the one on
        // the next line. Both resume at the end of frame 2 in that order, "late comer" ahead of
        // "seq end again".
        startSequence(lateComer());  // a wait for the end of the frame made inside that phase
        co_await endOfFrame();       // resumes at the next frame's end, as does this one
        note(at("seq end again"));
    }
    Sequence lateComer() {
        co_await endOfFrame();
        note(at("late comer"));
    }
};
RL_COMPONENT(SchedPhase, RL_OPERATIONS(Ping))

class Scheduling : public EngineFixture {
protected:
    // Tests with a table of cases call TearDown and SetUp themselves between cases. That restarts
    // the frame count and the game time, so each case can state its frames counted from 0, and the
    // probe counter starts from zero as well.
    void SetUp() override {
        SchedSequencer::alive = 0;
        EngineFixture::SetUp();
    }
    // The object's name matters: it is the prefix of the component's trace lines, as in
    // "Ticker.Other @6", and traced() picks lines by it.
    SchedTicker& ticker(const std::string& name = "Ticker") { return make(name).addComponent<SchedTicker>(); }
    SchedSequencer& sequencer(const std::string& name = "Owner") { return make(name).addComponent<SchedSequencer>(); }
};

// --- invocations ---

TEST_F(Scheduling, InvocationRunsInTheFirstFrameWhoseGameTimeReachesItsDelay) {
    // `frame` is the first one whose game time is not below the delay. For 0.25 s in frames of 0.1
    // s, frame 2 stands at 0.2 and frame 3 at 0.3, so the answer is 3.
    struct Case {
        float delay, frameTime;
        std::int64_t frame;
    };
    // float(1/60) is a hair above 1/60 and float(0.1) above 0.1, so k frames reach k frame times;
    // 0.25 is exact, so the fourth frame lands on 1 s exactly and must not slip to the fifth.
    const Case cases[] = {{2.5f, 1.0f / 60, 150}, {1.0f, 1.0f / 60, 60}, {1.0f, 0.25f, 4}, {0.25f, 0.1f, 3}, {0.0f, 1.0f / 60, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << k.delay << ", frames of " << k.frameTime);
        TearDown();
        SetUp();
        SchedTicker& t = ticker();
        t.invoke("Tick", k.delay);
        EXPECT_TRUE(t.isInvoking("Tick"));
        // Runs 30 frames past the expected one, so that a second run or a late one would show up
        // in the checks below.
        frames(static_cast<int>(k.frame) + 30, k.frameTime);
        ASSERT_EQ(t.ticks.size(), 1u);
        EXPECT_GE(t.ticks[0].time, k.delay);
        // A delay of zero is met in frame 1, whose previous time is 0. That is not below the
        // delay, so the lower bound can't be asked for in this case.
        if (k.delay > 0) {
            EXPECT_LT(t.ticks[0].previous, k.delay);
        }
        EXPECT_EQ(t.ticks[0].frame, k.frame);
        EXPECT_FALSE(t.isInvoking());
    }
}

TEST_F(Scheduling, ItemsDueInOneFrameRunInDueTimeOrderWhateverOrderTheyWereMadeIn) {
    // `name` becomes the object's name for an invocation and the label for a sequence, hence the
    // two forms in the expected lines: "Late.Other @1" and "Seq 1 @1".
    struct Item {
        const char* name;
        bool sequence;  // a timed sequence's wait, else an invocation
        float delay;
    };
    struct Case {
        const char* what;
        std::vector<Item> made;  // in this order
        Strings ran;             // in frame 1, a quarter of a second long
    };
    // No delay is above 0.25 s, so everything falls due within the single frame and only the order
    // is in question. Delay 0.25 is exact and lands on the frame's very end.
    const Case cases[] = {
        {"two invocations, the later made first", {{"Late", false, 0.2f}, {"Early", false, 0.1f}}, {"Early.Other @1", "Late.Other @1"}},
        {"three invocations", {{"C", false, 0.25f}, {"A", false, 0.05f}, {"B", false, 0.1f}}, {"A.Other @1", "B.Other @1", "C.Other @1"}},
        {"one due time: the order they were made in", {{"First", false, 0.1f}, {"Second", false, 0.1f}}, {"First.Other @1", "Second.Other @1"}},
        {"a sequence's wait made first falls due later", {{"Seq", true, 0.2f}, {"Inv", false, 0.1f}}, {"Inv.Other @1", "Seq 1 @1"}},
        {"an invocation made first falls due later", {{"Inv", false, 0.2f}, {"Seq", true, 0.1f}}, {"Seq 1 @1", "Inv.Other @1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        SchedSequencer& s = sequencer();
        for (const Item& item : k.made) {
            // Each invocation gets a component of its own, so the order has to hold across
            // components and not just within one.
            if (item.sequence) s.startSequence(s.script(item.name, {wait(item.delay)}));
            else ticker(item.name).invoke("Other", item.delay);
        }
        trace().clear();  // the sequences' first steps
        frames(1, 0.25f);
        EXPECT_EQ(trace(), k.ran) << dump(trace());
    }
}

TEST_F(Scheduling, RepeatingInvocationRunsFirstAfterItsDelayThenAtItsRate) {
    SchedTicker& t = ticker();
    t.invokeRepeating("Tick", 1.0f, 0.5f);
    // The fifth run is due at 1.0 + 4 * 0.5 = 3.0 s, which is exactly where frame 180 lands, so
    // the last frame stepped still has to produce a run.
    frames(180);  // 3 s of game time
    std::vector<std::int64_t> ran;
    for (const auto& r : t.ticks) ran.push_back(r.frame);
    EXPECT_EQ(ran, (std::vector<std::int64_t>{60, 90, 120, 150, 180}));
    for (std::size_t i = 0; i < t.ticks.size(); ++i) {
        // Due times are counted from the first one and not from the previous run, so lateness that
        // adds up beyond a frame would break the bounds.
        const double due = 1.0 + 0.5 * static_cast<double>(i);
        EXPECT_GE(t.ticks[i].time, due);
        EXPECT_LT(t.ticks[i].previous, due);
    }
    EXPECT_TRUE(t.isInvoking("Tick"));
}

TEST_F(Scheduling, CancelInvokeStopsOneOperationOrAllOfThem) {
    SchedTicker& t = ticker();
    t.invokeRepeating("Tick", 0.1f, 0.1f);
    t.invokeRepeating("Other", 0.1f, 0.1f);
    // A second, separate invocation of an operation that is already repeating. The two are held
    // side by side, and neither replaces the other.
    t.invoke("Other", 0.35f);
    frames(12);  // 0.2 s: two of each
    t.cancelInvoke("Tick");
    EXPECT_FALSE(t.isInvoking("Tick"));
    EXPECT_TRUE(t.isInvoking("Other"));
    EXPECT_TRUE(t.isInvoking());
    // Frames 13 to 24 reach 0.4 s. Other runs at 0.3, 0.35 and 0.4, which makes five with the two
    // before, while Tick stays at its two.
    frames(12);
    EXPECT_EQ(t.ticks.size(), 2u);
    EXPECT_EQ(traced("Ticker.Other").size(), 5u);  // at 0.1, 0.2, 0.3, 0.35 and 0.4
    // Without a name all of the component's invocations go, here the repeating Other that is still
    // pending.
    t.cancelInvoke();
    EXPECT_FALSE(t.isInvoking());
    frames(60);
    EXPECT_EQ(traced("Ticker.Other").size(), 5u);

    SchedTicker& self = ticker("Self");
    // The cancel comes from inside the invocation being run. Left alone, a rate of 0.1 s would
    // give about ten runs in the 60 frames, so a count of 3 shows that the repeat was not put back
    // afterwards.
    self.cancelAfter = 3;
    self.invokeRepeating("Tick", 0, 0.1f);
    frames(60);
    EXPECT_EQ(self.ticks.size(), 3u) << "an operation can cancel its own repeating invocation";
}

TEST_F(Scheduling, TimeScaleHaltsOrStretchesInvocations) {
    SchedTicker& half = ticker("Half");
    // At half speed a frame moves the game clock by 1/120 s, so the due times 1.0 and 1.5 s are
    // reached in frames 120 and 180.
    clock().setTimeScale(0.5f);
    half.invokeRepeating("Tick", 1.0f, 0.5f);
    frames(180);
    std::vector<std::int64_t> ran;
    for (const auto& r : half.ticks) ran.push_back(r.frame);
    EXPECT_EQ(ran, (std::vector<std::int64_t>{120, 180})) << "half speed: twice the frames";

    SchedTicker& stopped = ticker("Stopped");
    // Made at 1.5 s of game time and so due at 2.0 s, the same moment as the next run of `half`.
    // Neither may come while the clock stands still.
    stopped.invoke("Tick", 0.5f);
    clock().setTimeScale(0);
    frames(600);
    EXPECT_TRUE(stopped.ticks.empty());
    EXPECT_EQ(half.ticks.size(), 2u);
    clock().setTimeScale(1);
    // 29 frames bring 0.483 s, just short of the delay, and the thirtieth completes it. The 600
    // halted frames have counted for nothing.
    frames(29);
    EXPECT_TRUE(stopped.ticks.empty());
    frames(1);
    EXPECT_EQ(stopped.ticks.size(), 1u) << "the 0.5 s ran only once the clock moved again";
}

TEST_F(Scheduling, InvocationsDieWithTheirComponent) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // take what they need as arguments.
        void (*remove)(Scene&, SchedTicker&);
    };
    const Case cases[] = {
        {"object removed", [](Scene& s, SchedTicker& t) { s.destroy(t.object()); }},
        {"parent removed", [](Scene& s, SchedTicker& t) { s.destroy(*t.object().parent()); }},
        {"component removed", [](Scene& s, SchedTicker& t) { s.destroy(t); }},
        {"scene cleared", [](Scene& s, SchedTicker&) { s.clear(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trace().clear();
        SceneObject& parent = make("Parent");
        SchedTicker& t = make("Ticker", &parent).addComponent<SchedTicker>();
        t.invoke("Tick", 0.5f);
        t.invokeRepeating("Other", 0.2f, 0.2f);
        // Six frames are 0.1 s, before either invocation is due, so any line found in the trace
        // afterwards was written after the removal.
        frames(6);
        k.remove(scene(), t);
        // Two seconds, well past both due times of 0.2 and 0.5 s.
        frames(120);
        EXPECT_TRUE(trace().empty()) << dump(trace());
        // Counted over the whole scheduler: the entries must be gone from it, and not merely be
        // passed over when they fall due.
        EXPECT_EQ(engine().scheduler().pendingInvocations(), 0u);
        // Some cases leave the parent or the ticker's object behind. The engine is not rebuilt in
        // this loop, so the scene is emptied for the next case.
        scene().clear();
    }
}

TEST_F(Scheduling, InvocationsRunWhileTheirComponentIsDisabled) {
    SchedTicker& t = ticker();
    t.invoke("Tick", 0.5f);
    t.setEnabled(false);
    // The delay is met in frame 30, and the one frame more would show a late run or a repeated
    // one.
    frames(31);
    EXPECT_EQ(t.ticks.size(), 1u);
}

TEST_F(Scheduling, InvocationWithNoDelayMadeDuringAFrameRunsInTheNextFrame) {
    SchedTicker& fromStep = ticker("FromStep");
    // Two ways to ask during frame 3: from the frame step, before that frame's invocations run,
    // and from within an invocation, while they are running. Both have to end up in frame 4.
    fromStep.invokeInFrame = 3;
    SchedTicker& fromInvocation = ticker("FromInvocation");
    fromInvocation.invoke("Chain", 0.05f);  // due in frame 3
    frames(6);
    EXPECT_EQ(traced("FromStep"), Strings{"FromStep.Tick @4"});
    EXPECT_EQ(traced("FromInvocation"), (Strings{"FromInvocation.Chain @3", "FromInvocation.Tick @4"}));
}

TEST_F(Scheduling, InvocationOfAnUnknownOperationIsLoggedAndSkipped) {
    LogCapture log;
    SchedTicker& t = ticker();
    // Reload is not among the operations registered for SchedTicker. Tick is made after it and due
    // in the same frame, so its run shows that the failed lookup does not hold up the rest.
    t.invoke("Reload", 0);
    t.invoke("Tick", 0);
    // The second frame shows that the unknown invocation is dropped after its one log line and not
    // tried again.
    frames(2);
    EXPECT_EQ(linesAt(log, LogLevel::Error, "\"Reload\""), 1) << dump(log);
    EXPECT_EQ(t.ticks.size(), 1u);
}

// --- timed sequences ---

TEST_F(Scheduling, FirstStepOfASequenceRunsInsideTheStartingCall) {
    SchedSequencer& s = sequencer();
    // Steps a few frames first, so that "@3" tells the current frame apart from a count that is
    // still at its start.
    frames(3);
    const auto id = s.startSequence(s.script("A", {wait(1)}));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(trace(), Strings{"A 0 @3"});
    EXPECT_EQ(s.runningSequences(), 1);
    EXPECT_EQ(SchedSequencer::alive, 1);
}

TEST_F(Scheduling, SequenceWaitsResumeAtTheirMomentOnTheirClock) {
    // Scaled waits follow the time scale and unscaled ones do not: 0.5 s takes 30 frames at full
    // speed and 60 at half speed, while waitUnscaled(0.5) takes 30 at either, and even with the
    // clock stopped.
    struct Case {
        const char* what;
        std::vector<SequenceWait> waits;
        float timeScale;
        Strings steps;  // after the first, which runs at once ("A 0 @0")
    };
    const Case cases[] = {
        {"game-clock wait", {wait(1.0f)}, 1, {"A 1 @60"}},
        {"two game-clock waits", {wait(0.5f), wait(0.25f)}, 1, {"A 1 @30", "A 2 @45"}},
        {"zero wait", {wait(0)}, 1, {"A 1 @1"}},
        {"next frames", {nextFrame(), nextFrame(), nextFrame()}, 1, {"A 1 @1", "A 2 @2", "A 3 @3"}},
        {"end of frame", {endOfFrame(), endOfFrame()}, 1, {"A 1 @1", "A 2 @2"}},
        {"half speed", {wait(0.5f)}, 0.5f, {"A 1 @60"}},
        {"stopped clock", {wait(0.5f)}, 0, {}},
        {"unscaled wait on a stopped clock", {waitUnscaled(0.5f), nextFrame()}, 0, {"A 1 @30", "A 2 @31"}},
        {"unscaled wait at half speed", {waitUnscaled(0.5f)}, 0.5f, {"A 1 @30"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        SchedSequencer& s = sequencer();
        // The scale is set before the sequence starts, so it holds from the first wait on.
        clock().setTimeScale(k.timeScale);
        s.startSequence(s.script("A", k.waits));
        frames(120);
        Strings expected{"A 0 @0"};
        expected.insert(expected.end(), k.steps.begin(), k.steps.end());
        EXPECT_EQ(trace(), expected);
        // One step follows each wait, so equal counts mean that the sequence has finished. On the
        // stopped clock there are no steps for one wait, and the sequence must still be counted as
        // running after 120 frames.
        EXPECT_EQ(s.runningSequences(), k.steps.size() == k.waits.size() ? 0 : 1);
    }
}

TEST_F(Scheduling, SequenceStepsRunInTheirPhasesOfTheFrame) {
    SchedPhase& p = make("Phase").addComponent<SchedPhase>();
    // The first step runs in this call, ahead of the component's own start(), which comes in frame
    // 1. The sequence is also begun before Ping is asked for.
    p.startSequence(p.phases());
    p.invoke("Ping", 0);
    frames(2);
    EXPECT_EQ(trace(), (Strings{"seq first @0", "start @1", "frame @1", "seq next @1", "invocation @1", "late @1", "gui @1",
                                "seq end @1", "frame @2", "late @2", "gui @2", "late comer @2", "seq end again @2"}));
}

TEST_F(Scheduling, EndOfFrameStepsRunInTheOrderTheirWaitsWereMade) {
    SchedSequencer& s = sequencer();
    s.startSequence(s.script("Gone", {}));  // ends at once and leaves its place free
    s.startSequence(s.script("A", {nextFrame(), endOfFrame()}));  // waits for the end of frame 1 last
    s.startSequence(s.script("B", {endOfFrame()}));               // waits for it first
    // A and C make their end-of-frame waits during frame 1, after B made its own in the starting
    // call. So B resumes ahead of both, and A before C, whatever places the sequences occupy.
    s.startSequence(s.script("C", {nextFrame(), endOfFrame()}));
    frames(2);
    EXPECT_EQ(trace(), (Strings{"Gone 0 @0", "A 0 @0", "B 0 @0", "C 0 @0", "A 1 @1", "C 1 @1", "B 1 @1", "A 2 @1", "C 2 @1"}));
}

TEST_F(Scheduling, SeveralSequencesRunSideBySide) {
    SchedSequencer& s = sequencer();
    s.startSequence(s.script("A", {wait(0.5f), wait(0.5f)}));
    s.startSequence(s.script("B", {nextFrame(), nextFrame(), nextFrame()}));
    s.startSequence(s.script("C", {wait(0.75f)}));
    s.startSequence(s.script("D", {wait(0.5f)}));  // due in the same frame as A's first wait, made after it
    EXPECT_EQ(s.runningSequences(), 4);
    EXPECT_EQ(SchedSequencer::alive, 4);
    // By frame 40, B is done since frame 3 and D since frame 30. A is in its second wait and C in
    // its only one, which leaves two.
    frames(40);
    EXPECT_EQ(s.runningSequences(), 2);
    // Reaches frame 70. C resumes at 0.75 s in frame 45, and A's second half second, counted from
    // frame 30, ends in frame 60.
    frames(30);
    EXPECT_EQ(trace(), (Strings{"A 0 @0", "B 0 @0", "C 0 @0", "D 0 @0", "B 1 @1", "B 2 @2", "B 3 @3", "A 1 @30", "D 1 @30",
                                "C 1 @45", "A 2 @60"}));
    EXPECT_EQ(s.runningSequences(), 0);
    EXPECT_EQ(SchedSequencer::alive, 0);
}

TEST_F(Scheduling, SequenceIsCutOffWhenItsObjectGoesButNotWhenOnlyItsComponentIsDisabled) {
    // Switching the object or a parent off ends the sequence inside the call. Removal waits for
    // the end of the frame, so the locals are still there right after it. Disabling the component
    // leaves the sequence running.
    struct Case {
        const char* what;
        void (*act)(Scene&, SchedSequencer&);
        bool cutAtOnce;  // locals destroyed inside the call, not at the frame's end
        bool goesOn;     // the remaining steps still run
    };
    const Case cases[] = {
        {"object switched off", [](Scene&, SchedSequencer& s) { s.object().setActive(false); }, true, false},
        {"parent switched off", [](Scene&, SchedSequencer& s) { s.object().parent()->setActive(false); }, true, false},
        {"moved under a hidden object",
         [](Scene& sc, SchedSequencer& s) {
             SceneObject& hidden = sc.createObject("Hidden");
             hidden.setActive(false);
             s.object().setParent(&hidden);
         },
         true, false},
        {"object removed", [](Scene& sc, SchedSequencer& s) { sc.destroy(s.object()); }, false, false},
        {"parent removed", [](Scene& sc, SchedSequencer& s) { sc.destroy(*s.object().parent()); }, false, false},
        {"component removed", [](Scene& sc, SchedSequencer& s) { sc.destroy(s); }, false, false},
        {"component disabled", [](Scene&, SchedSequencer& s) { s.setEnabled(false); }, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        SceneObject& parent = make("Parent");
        SchedSequencer& s = make("Owner", &parent).addComponent<SchedSequencer>();
        // Some cases destroy the owner. The reference can be asked later whether the object still
        // exists, which a plain C++ reference could not tell.
        const ObjectRef owner(s.object());
        frames(1);
        // Started in frame 1, so the waits end 30 and 60 frames after that, in frames 31 and 61.
        s.startSequence(s.script("A", {wait(0.5f), wait(0.5f)}));
        // Stops at frame 11, in the middle of the first wait, so the sequence is suspended when
        // the case acts on it.
        frames(10);
        ASSERT_EQ(SchedSequencer::alive, 1);
        k.act(scene(), s);
        EXPECT_EQ(SchedSequencer::alive, k.cutAtOnce ? 0 : 1);
        // One frame lets a pending removal take effect at its end. After it, a sequence that does
        // not go on must be gone in every case.
        frames(1);
        EXPECT_EQ(SchedSequencer::alive, k.goesOn ? 1 : 0) << "the locals go with the sequence";
        // After a removal the reference tests false and the block is skipped. Otherwise the object
        // is taken out from under its parent first, because its own switch would not make it
        // active below a hidden one.
        if (owner && !owner->activeInHierarchy()) {
            owner->setParent(nullptr);
            owner->setActive(true);  // coming back does not bring the sequence back
        }
        // Runs to frame 102, well past frame 61, so a sequence that had come back to life would
        // have noted its steps.
        frames(90);
        if (k.goesOn)
            EXPECT_EQ(trace(), (Strings{"A 0 @1", "A 1 @31", "A 2 @61"}));
        else
            EXPECT_EQ(trace(), (Strings{"A 0 @1"}));
        EXPECT_EQ(SchedSequencer::alive, 0);
    }
}

TEST_F(Scheduling, SequenceThatEndsItsOwnObjectStopsCleanly) {
    // `when` 0 ends the object from inside the starting call, between frames, and `when` 2 from a
    // step resumed by the scheduler. Starting in frame 1, that second step falls in frame 3.
    struct Case {
        int when;
        bool remove;
        Strings steps;
    };
    const Case cases[] = {
        {0, false, {"ended 0 @1"}},  // inside the starting call
        {2, false, {"went on 0 @2", "went on 1 @3", "ended 2 @3"}},
        {0, true, {"ended 0 @1", "went on 0 @2"}},  // removal waits for the end of the frame; the step after that never runs
        {2, true, {"went on 0 @2", "went on 1 @3", "ended 2 @3"}},  // asked for in a frame: gone at its end
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "step " << k.when << (k.remove ? ", removal" : ", switch-off"));
        trace().clear();
        SchedSequencer& s = sequencer();
        frames(1);
        s.startSequence(s.selfEnding(k.when, k.remove));
        frames(10);
        EXPECT_EQ(trace(), k.steps);
        EXPECT_EQ(SchedSequencer::alive, 0);
        // Asked of the scheduler and not of the component, because by now the removal cases have
        // destroyed `s`.
        EXPECT_EQ(engine().scheduler().runningSequences(), 0u);
        scene().clear();
        TearDown();
        SetUp();
    }
}

TEST_F(Scheduling, SequenceSwitchedOffByAnotherInTheSameFrameDoesNotRun) {
    SchedSequencer& a = sequencer("A");
    SchedSequencer& b = sequencer("B");
    // A's sequence is started first and so is resumed first in frame 1, when B's is already due.
    // B's step must be dropped although its moment has come.
    a.other = b.object();
    a.startSequence(a.switchOther());
    b.startSequence(b.script("B", {nextFrame(), nextFrame()}));  // due in the same frame, after A
    frames(3);
    EXPECT_EQ(trace(), (Strings{"B 0 @0", "switched other off @1"}));
    // switchOther() holds no probe, so this counts B's sequence alone and shows that its locals
    // were destroyed.
    EXPECT_EQ(SchedSequencer::alive, 0);
}

TEST_F(Scheduling, MissingReferenceInAStepEndsTheSequenceWithOneLogLine) {
    // Step 0 fails inside startSequence itself, step 2 during a later frame. Both must be caught
    // before they reach the caller.
    for (int when : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "fault in step " << when);
        trace().clear();
        LogCapture log;
        SchedSequencer& s = sequencer("Owner" + std::to_string(when));
        // A second sequence on the same component: its first step and four waits give five lines,
        // and it has to reach the last of them despite the fault beside it.
        s.startSequence(s.script("Other", {nextFrame(), nextFrame(), nextFrame(), nextFrame()}));
        std::uint32_t id = 0;
        EXPECT_NO_THROW(id = s.startSequence(s.faulty(when)));
        // The sequence did start, so it gets an id even when it failed in its first step. Zero
        // stands for one that was refused.
        EXPECT_NE(id, 0u);
        frames(6);
        Strings faulty;
        for (int i = 0; i <= when; ++i) faulty.push_back("faulty " + std::to_string(i) + " @" + std::to_string(i));  // one a frame
        EXPECT_EQ(traced("faulty"), faulty);
        EXPECT_EQ(traced("Other").size(), 5u) << "the component's other sequence goes on";
        // Exactly one error in total. The next two checks look into that same line for the
        // component, the object's name and the cause.
        ASSERT_EQ(linesAt(log, LogLevel::Error), 1) << dump(log);
        EXPECT_EQ(linesAt(log, LogLevel::Error, "SchedSequencer on \"Owner" + std::to_string(when) + "\""), 1) << dump(log);
        EXPECT_EQ(linesAt(log, LogLevel::Error, "unset reference"), 1) << dump(log);
        EXPECT_EQ(SchedSequencer::alive, 0);
        EXPECT_EQ(s.runningSequences(), 0);
        scene().clear();
        TearDown();
        SetUp();
    }
}

TEST_F(Scheduling, StopSequenceEndsOnlyTheOneItNames) {
    SchedSequencer& s = sequencer();
    SchedSequencer& other = sequencer("Other");
    const auto a = s.startSequence(s.script("A", {nextFrame(), nextFrame()}));
    const auto b = s.startSequence(s.script("B", {nextFrame(), nextFrame()}));
    const auto done = s.startSequence(s.script("Done", {}));  // ends inside the call
    const auto c = s.startSequence(s.script("C", {nextFrame(), nextFrame()}));  // may take the finished one's place
    const auto d = other.startSequence(other.script("D", {nextFrame(), nextFrame()}));
    // A, B, C and D are suspended. Done has already ended and taken its probe with it.
    ASSERT_EQ(SchedSequencer::alive, 4);
    s.stopSequence(a);
    EXPECT_EQ(SchedSequencer::alive, 3) << "stopped at once, locals and all";
    s.stopSequence(done);  // long gone: must not hit what now lives in its place
    // The id is a valid one, but it belongs to a sequence of the other component, so D has to
    // reach both of its later steps.
    s.stopSequence(d);     // not this component's
    s.stopSequence(0);
    frames(3);
    EXPECT_EQ(traced("A "), Strings{"A 0 @0"});
    EXPECT_EQ(traced("B "), (Strings{"B 0 @0", "B 1 @1", "B 2 @2"}));
    EXPECT_EQ(traced("C "), (Strings{"C 0 @0", "C 1 @1", "C 2 @2"}));
    EXPECT_EQ(traced("D "), (Strings{"D 0 @0", "D 1 @1", "D 2 @2"}));
    // C must get an id of its own even if it is kept where Done was. Otherwise the late stop of
    // Done above would have ended C.
    EXPECT_NE(b, c);
    EXPECT_NE(done, c);
}

TEST_F(Scheduling, SequenceCannotStartOnAnInactiveObject) {
    LogCapture log;
    SchedSequencer& s = sequencer();
    s.object().setActive(false);
    // script() is called before startSequence can refuse, so its body must not begin by itself.
    // The empty trace and the zero count below show that not even the first step ran.
    EXPECT_EQ(s.startSequence(s.script("A", {nextFrame()})), 0u);
    frames(2);
    EXPECT_TRUE(trace().empty()) << dump(trace());
    EXPECT_EQ(SchedSequencer::alive, 0);
    // The refusal is a warning that names the object, and not an error.
    EXPECT_EQ(linesAt(log, LogLevel::Warn, "\"Owner\""), 1) << dump(log);
}

}  // namespace
}  // namespace rl::test
