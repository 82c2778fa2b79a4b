// The game clock (time scale, capped frame time, time since the level loaded, fixed steps) and
// the input layer as the frame sees it, fed directly or by a script.
#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "engine_fixture.h"

namespace rl::test {
namespace {

// What the frame steps saw of the input, one entry per frame.
class ClockInputReader : public Component {
public:
    // One snapshot for each call of frame(). The vectors are copies, so an entry keeps its touches
    // after the input has moved on. With one reader present from the start, entry i holds frame i
    // + 1, which is why the tests below read seen[28] for frame 29.
    struct Seen {
        std::int64_t frame;
        bool down, held, up, keyDown;
        float vertical;  // raw: the value the source wrote
        std::vector<Touch> touches;
    };
    // Static, so the tests can read it without a pointer to the component. It also outlives the
    // engine of each test, which is why SetUp() empties it; leftovers from an earlier test would
    // shift every index.
    static inline std::vector<Seen> seen;
    void frame() override {
        const Input& in = Engine::current().input();
        seen.push_back({gameClock().frameCount(), in.buttonDown("Fire1"), in.button("Fire1"), in.buttonUp("Fire1"), in.keyDown("P"),
                        in.axisRaw("Vertical"), in.touches()});
    }
    // The frames in which `pick` held.
    template <class F> static std::vector<std::int64_t> framesWhere(F&& pick) {
        std::vector<std::int64_t> out;
        // Frame numbers come out in recording order with repeats kept, so comparing with an exact
        // list catches a missing frame as well as one too many.
        for (const Seen& s : seen)
            if (pick(s)) out.push_back(s.frame);
        return out;
    }
};
RL_COMPONENT(ClockInputReader)

class ClockInput : public EngineFixture {
protected:
    void SetUp() override {
        ClockInputReader::seen.clear();
        EngineFixture::SetUp();
    }
    void TearDown() override {
        for (EngineSystem* s : systems_) engine().removeSystem(*s);
        systems_.clear();
        EngineFixture::TearDown();
    }
    void attach(EngineSystem& s) {
        engine().addSystem(s);
        systems_.push_back(&s);
    }
    std::vector<EngineSystem*> systems_;
};

using Frames = std::vector<std::int64_t>;

// --- clock ---

TEST_F(ClockInput, TimeScaleZeroStopsGameTimeButNotUnscaledTime) {
    // Ten frames first, so that both clocks are past zero and a reset to 0 could not pass for a
    // clock standing still.
    frames(10);
    const double gameBefore = clock().timePrecise();
    const double unscaledBefore = clock().unscaledTimePrecise();
    clock().setTimeScale(0);
    frames(30);
    // Exact comparison on purpose: a scale of 0 must add nothing at all, not merely very little.
    EXPECT_EQ(clock().timePrecise(), gameBefore);
    EXPECT_EQ(clock().deltaTime(), 0.0f);
    EXPECT_NEAR(clock().unscaledTimePrecise() - unscaledBefore, 30.0 * kFrame, 1e-6);
    EXPECT_FLOAT_EQ(clock().unscaledDeltaTime(), kFrame);
    // Frames are counted while game time stands still: 10 before the stop plus 30 during it.
    EXPECT_EQ(clock().frameCount(), 40);
    clock().setTimeScale(-2);
    EXPECT_EQ(clock().timeScale(), 0.0f) << "a negative scale counts as 0";
    clock().setTimeScale(2);
    frames(3);
    // Three frames at scale 2 give six frame lengths, 0.1 s. gameBefore still serves as the start,
    // because game time has not moved since it was taken.
    EXPECT_NEAR(clock().timePrecise() - gameBefore, 6.0 * kFrame, 1e-6);
}

// The cap comes before the scale. A 0.5 s frame under a cap of 0.1 becomes 0.1 unscaled, and at
// scale 2 the game advances 0.2, so the scaled time may exceed the cap.
TEST_F(ClockInput, FrameTimeIsTheCappedUnscaledDeltaTimesTheTimeScale) {
    struct Case {
        float maximum, unscaled, scale;
        float delta, unscaledDelta;
    };
    const Case cases[] = {
        {1.0f / 3, 1.0f, 1, 1.0f / 3, 1.0f / 3},  // the default cap: a stall is not replayed in one frame
        {0.1f, 0.5f, 1, 0.1f, 0.1f},
        {0.1f, 0.5f, 2, 0.2f, 0.1f},
        {0.1f, 0.05f, 0.5f, 0.025f, 0.05f},
        {0.1f, -1.0f, 1, 0, 0},  // time never runs backwards
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << k.maximum << ", frame " << k.unscaled << ", scale " << k.scale);
        // All rows share one clock, so each row sets both the cap and the scale and measures game
        // time from its own starting point.
        clock().setMaximumDeltaTime(k.maximum);
        clock().setTimeScale(k.scale);
        const double before = clock().timePrecise();
        engine().step(k.unscaled);
        EXPECT_FLOAT_EQ(clock().deltaTime(), k.delta);
        EXPECT_FLOAT_EQ(clock().unscaledDeltaTime(), k.unscaledDelta);
        // The total must grow by the same amount that deltaTime() reports; otherwise code adding
        // up frame times would drift away from the clock.
        EXPECT_NEAR(clock().timePrecise() - before, k.delta, 1e-7);
    }
}

TEST_F(ClockInput, TimeSinceLevelLoadRestartsWhenASceneLoads) {
    frames(30);
    // 30 frames of 1/60 s.
    EXPECT_NEAR(clock().timeSinceLevelLoad(), 0.5f, 1e-5f);
    engine().loadScene("Beta");  // between frames: at once
    EXPECT_EQ(clock().timeSinceLevelLoad(), 0.0f);
    EXPECT_NEAR(clock().time(), 0.5f, 1e-5f) << "game time itself goes on";
    frames(6);
    EXPECT_NEAR(clock().timeSinceLevelLoad(), 0.1f, 1e-5f);

    // Asks for a scene from inside a frame, unlike the call above that is made between frames. The
    // flag is cleared after the check, so the scene is loaded once and the next frame can count up
    // from zero.
    struct Loader : EngineSystem {
        bool ask = false;
        void afterFrameSteps() override {
            if (ask) Engine::current().loadScene("Alpha");
            ask = false;
        }
    } loader;
    attach(loader);
    loader.ask = true;
    frames(1);  // the switch comes at the end of this frame
    EXPECT_EQ(scene().name(), "Alpha");
    // The switch comes after this frame's time has been added, so nothing of the frame counts
    // toward the new scene. The following frame is the first to add its 1/60 s.
    EXPECT_EQ(clock().timeSinceLevelLoad(), 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(clock().timeSinceLevelLoad(), kFrame);
}

// 60 frames of 1/60 s make one second of game time, which holds 50 steps of 0.02 s. Frames and
// steps do not line up, so some frames run no step; only the total over the second is checked.
TEST_F(ClockInput, FixedStepsFollowGameTimeInStepsOfFiftiethsOfASecond) {
    struct Counter : EngineSystem {
        int steps = 0;
        float seconds = 0;
        void fixedStep(float s) override {
            ++steps;
            seconds = s;
        }
    } counter;
    attach(counter);
    frames(60);
    EXPECT_EQ(counter.steps, 50);
    EXPECT_FLOAT_EQ(counter.seconds, 0.02f);
    clock().setTimeScale(0);
    frames(60);
    EXPECT_EQ(counter.steps, 50) << "a stopped clock runs no physics";
    clock().setTimeScale(1);
    // Counting starts afresh here so that the bounds below apply to the stalled frame alone.
    counter.steps = 0;
    engine().step(1.0f / 3);  // a stall
    EXPECT_GE(counter.steps, 1);
    // 1/3 s holds 16.67 steps of 0.02 s. Together with a remainder of less than one step from
    // earlier frames, that allows 17 at most.
    EXPECT_LE(counter.steps, 17);
    counter.steps = 0;
    engine().step(kFrame);
    // A normal frame brings 0.0167 s, less than one step, so even with a remainder just under 0.02
    // s carried over it can owe only one.
    EXPECT_LE(counter.steps, 1) << "the frame after a stall does not run a backlog of steps";
}

// --- input ---

TEST_F(ClockInput, PressedAndReleasedHoldOnlyInTheFrameOfTheChange) {
    // A source feeds the input at the start of each frame, as the platform layer does.
    struct Finger : EngineSystem {
        // Runs before the components' frame() and sees the number of the frame being started, so a
        // change made at f == 3 is read by the reader in frame 3.
        void frameBegin() override {
            Engine& e = Engine::current();
            const auto f = e.clock().frameCount();
            if (f == 3) e.input().setButton("Fire1", true);
            if (f == 4) e.input().setButton("Fire1", true);  // still down: not a new press
            if (f == 6) e.input().setButton("Fire1", false);
            // P is never let go, so the check below also shows that keyDown() is true for the
            // first frame only and not for as long as the key is held.
            if (f == 8) e.input().setKey("P", true);
        }
    } finger;
    attach(finger);
    make("Reader").addComponent<ClockInputReader>();
    frames(10);
    using S = ClockInputReader::Seen;
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.down; }), Frames{3});
    // Held covers the frame of the press but not that of the release: down at 3, up at 6, so held
    // in 3, 4 and 5. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.held; }), (Frames{3, 4, 5}));
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.up; }), Frames{6});
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.keyDown; }), Frames{8});
}

TEST_F(ClockInput, InputScriptAppliesEventsByFrameAndByGameTime) {
    // The events are deliberately not in time order: the key at 0.25 s is listed after the axis
    // event at 1.0 s and must still come due in frame 15.
    InputScript script = InputScript::fromJson(R"({"events": [
        {"frame": 3, "button": "Fire1", "down": true},
        {"frame": 6, "button": "Fire1", "down": false},
        {"t": 0.5, "axis": "Vertical", "value": 1},
        {"t": 1.0, "axis": "Vertical", "value": -0.5},
        {"t": 0.25, "key": "P", "down": true},
        {"frame": 10, "touch": 0, "phase": "began", "x": 100, "y": 200},
        {"frame": 12, "touch": 0, "phase": "moved", "x": 110, "y": 210},
        {"frame": 14, "touch": 0, "phase": "ended", "x": 110, "y": 210}
    ]})",
                                               "inline script");
    script.attach(engine());
    // The fixture's attach() registers the script as an engine system; the call above is the
    // script's own and takes the engine.
    attach(script);
    make("Reader").addComponent<ClockInputReader>();
    // Counts the events not yet applied. The last one falls due at 1 s, in frame 60, so 70 frames
    // use up all eight and leave ten more to show that the last axis value stays.
    EXPECT_EQ(script.remaining(), 8u);
    frames(70);
    EXPECT_EQ(script.remaining(), 0u);

    using S = ClockInputReader::Seen;
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.down; }), Frames{3});
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.held; }), (Frames{3, 4, 5}));
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.up; }), Frames{6});
    // 15 and 30 frames of 1/60 s reach 0.25 s and 0.5 s; 60 reach 1 s.
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.keyDown; }), Frames{15});
    const auto& seen = ClockInputReader::seen;
    // An assertion that ends the test, because the fixed indices below would read past the end of
    // a shorter list.
    ASSERT_EQ(seen.size(), 70u);
    EXPECT_EQ(seen[28].vertical, 0.0f);  // frame 29
    EXPECT_EQ(seen[29].vertical, 1.0f);  // frame 30: the value lasts until the next event
    EXPECT_EQ(seen[58].vertical, 1.0f);
    EXPECT_EQ(seen[59].vertical, -0.5f);
    EXPECT_EQ(seen[69].vertical, -0.5f);

    // In rows with a count of 0 the phase and position are only fillers; the loop stops before
    // comparing them.
    struct Expect {
        std::int64_t frame;
        int count;
        TouchPhase phase;
        Vec2 position;
    };
    // Frames between events matter as much as those with one: a finger that gets no event in a
    // frame reads Stationary at its last position, as in 11 and 13.
    const Expect touches[] = {
        {9, 0, TouchPhase::Began, {}},
        {10, 1, TouchPhase::Began, {100, 200}},
        {11, 1, TouchPhase::Stationary, {100, 200}},
        {12, 1, TouchPhase::Moved, {110, 210}},
        {13, 1, TouchPhase::Stationary, {110, 210}},
        {14, 1, TouchPhase::Ended, {110, 210}},
        {15, 0, TouchPhase::Began, {}},  // an ended touch is reported for one frame only
    };
    for (const Expect& e : touches) {
        SCOPED_TRACE(testing::Message() << "frame " << e.frame);
        const auto& t = seen[static_cast<std::size_t>(e.frame - 1)].touches;
        ASSERT_EQ(static_cast<int>(t.size()), e.count);
        if (e.count == 0) continue;
        EXPECT_EQ(t[0].id, 0);
        EXPECT_EQ(t[0].phase, e.phase);
        EXPECT_EQ(t[0].position, e.position);
    }
}

TEST_F(ClockInput, InputScriptTimesAreGameTime) {
    InputScript script = InputScript::fromJson(R"({"events": [{"t": 0.5, "button": "Fire1", "down": true}]})", "inline");
    script.attach(engine());
    attach(script);
    make("Reader").addComponent<ClockInputReader>();
    // At half speed 0.5 s of game time takes one second of frames, so the press lands in frame 60.
    // Had the script followed unscaled time, it would land in frame 30.
    clock().setTimeScale(0.5f);
    frames(70);
    using S = ClockInputReader::Seen;
    EXPECT_EQ(ClockInputReader::framesWhere([](const S& s) { return s.down; }), Frames{60});
}

TEST_F(ClockInput, FaultyInputScriptIsRefusedWithOriginPlaceAndReason) {
    struct Case {
        // The place is the path to the offending value inside the JSON, except for text that does
        // not parse, where only a line can be given. Place and reason are searched for as
        // fragments, so the wording around them may change.
        const char* text;
        const char* place;
        const char* reason;
    };
    // Where two events are faulty, the first one is reported: in the row with {"t": 0} the
    // complaint is about event 0, which has no action, and not about the unknown key in event 1.
    const Case cases[] = {
        {R"({"events": [{"t": 1, "button": "Fire1", "down": true},)", "line 1", "syntax error"},
        {R"({"evts": []})", ": /: ", "expected {\"events\": [...]}"},
        {R"({"events": [], "speed": 2})", ": /speed: ", "unknown key \"speed\""},
        {R"({"events": [3]})", ": /events/0: ", "an event must be an object"},
        {R"({"events": [{"button": "Fire1", "down": true}]})", ": /events/0: ", "exactly one of \"t\" or \"frame\""},
        {R"({"events": [{"t": 1, "frame": 2, "button": "Fire1", "down": true}]})", ": /events/0: ", "exactly one of \"t\" or \"frame\""},
        {R"({"events": [{"t": -1, "button": "Fire1", "down": true}]})", ": /events/0/t: ", "0 or more"},
        {R"({"events": [{"frame": 1.5, "button": "Fire1", "down": true}]})", ": /events/0/frame: ", "whole number"},
        {R"({"events": [{"t": 1, "button": "Fire1"}]})", ": /events/0/down: ", "true or false"},
        {R"({"events": [{"t": 1, "button": "", "down": true}]})", ": /events/0/button: ", "must be a name"},
        {R"({"events": [{"t": 1, "axis": "Vertical", "value": "up"}]})", ": /events/0/value: ", "must be a number"},
        {R"({"events": [{"t": 1, "button": "Fire1", "key": "P", "down": true}]})", ": /events/0: ", "exactly one of \"axis\""},
        {R"({"events": [{"t": 1, "touch": 0, "phase": "pressed", "x": 1, "y": 2}]})", ": /events/0/phase: ", "began, moved"},
        {R"({"events": [{"t": 1, "touch": 0, "phase": "began", "x": 1}]})", ": /events/0/y: ", "must be a number"},
        {R"({"events": [{"t": 0}, {"t": 1, "axis": "V", "value": 1, "colour": 2}]})", ": /events/0: ", "exactly one of \"axis\""},
        {R"({"events": [{"t": 1, "axis": "V", "value": 1, "colour": 2}]})", ": /events/0/colour: ", "unknown key \"colour\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        try {
            (void)InputScript::fromJson(k.text, "scripts/bad.json");
            // Records a failure and lets the loop go on, so one accepted script does not hide the
            // results of the rest. An exception other than LoadError is not caught here and fails
            // the test.
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            const std::string m = e.what();
            // Searching backwards from position 0 can match only at the start, so the message must
            // begin with the origin passed to fromJson().
            EXPECT_EQ(m.rfind("scripts/bad.json: ", 0), 0u) << m;
            EXPECT_NE(m.find(k.place), std::string::npos) << m;
            EXPECT_NE(m.find(k.reason), std::string::npos) << m;
        }
    }
    try {
        (void)InputScript::fromFile(engineScenes() / "no-such-script.json");
        ADD_FAILURE() << "read a file that is not there";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-script.json: cannot be read"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rl::test
