// The input script's commands: messages by name to an object, the clock's time scale, the
// game's pause and weapon switch through its hooks, scene loads; and the faults refused.
#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "engine_fixture.h"

namespace rl::test {
namespace {

// Receives the scripts' messages. The trace entry starts with the object's name, so it shows which
// object a message reached, and Damage adds the frame count because the timing is under test.
class ScriptTarget : public Component {
public:
    void Damage(float amount) { note(*this, fmt::format("Damage {} at frame {}", amount, gameClock().frameCount())); }
    void Say(const std::string& text) { note(*this, "Say " + text); }
};
// Scripts can send these two by name; one takes a number, the other text, which covers both kinds
// of "arg".
RL_COMPONENT(ScriptTarget, RL_OPERATIONS(Damage, Say))

class ScriptCommands : public EngineFixture {
protected:
    // The engine was given a reference to the script inside script_, so that is taken out while
    // both still exist. The hooks are shared state: left in place, they would keep lambdas whose
    // captured locals ended with the test body.
    void TearDown() override {
        if (script_) engine().removeSystem(*script_);
        InputScript::gameHooks() = saved_;
        EngineFixture::TearDown();
    }
    // Keeps the script in the fixture so that it outlives this call, and attaches it before the
    // engine can step it. Call it once per test: a second emplace would destroy the script the
    // engine still refers to.
    InputScript& run(const std::string& text) {
        script_.emplace(InputScript::fromJson(text, "cmds.json"));
        script_->attach(engine());
        engine().addSystem(*script_);
        return *script_;
    }
    std::optional<InputScript> script_;
    // Copied when the fixture is built, before a test body can replace a hook.
    InputScript::GameHooks saved_ = InputScript::gameHooks();
};

TEST_F(ScriptCommands, SendReachesTheNamedOrTaggedObjectAtItsFrame) {
    make("Target").addComponent<ScriptTarget>();
    SceneObject& tagged = make("Soldier");
    tagged.setTag("Enemy");
    tagged.addComponent<ScriptTarget>();
    run(R"({"events": [{"frame": 3, "send": "Damage", "to": "Target", "arg": 10},
                       {"t": 0.1, "send": "Damage", "to": "Enemy", "arg": 2.5},
                       {"frame": 8, "send": "Say", "to": "Soldier", "arg": "hello"}]})");
    frames(10);
    // 0.1 s: the first frame whose game time reaches it, the sixth.
    EXPECT_EQ(trace(), (std::vector<std::string>{"Target.Damage 10 at frame 3", "Soldier.Damage 2.5 at frame 6", "Soldier.Say hello"}));
}

TEST_F(ScriptCommands, TimeScalePauseAndWeaponSwitchApplyWhenDue) {
    std::vector<std::string> asked;
    // These hooks only write down the call, so frames keep counting through the "pause" and the
    // later events still fall due.
    InputScript::gameHooks().setPaused = [&](bool on) { asked.push_back(fmt::format("pause {} at {}", on, gameClock().frameCount())); };
    InputScript::gameHooks().switchWeapon = [&] { asked.push_back(fmt::format("switch at {}", gameClock().frameCount())); };
    run(R"({"events": [{"frame": 2, "timeScale": 0.5}, {"frame": 4, "pause": true}, {"frame": 5, "switchWeapon": true},
                       {"frame": 6, "pause": false}]})");
    frames(1);
    EXPECT_EQ(clock().timeScale(), 1.0f);
    frames(1);
    EXPECT_EQ(clock().timeScale(), 0.5f);
    EXPECT_EQ(clock().deltaTime(), kFrame);  // the frame's time was taken before the script ran
    frames(1);
    EXPECT_EQ(clock().deltaTime(), kFrame * 0.5f);
    // Frames 4 to 7, which take in the events at 4, 5 and 6.
    frames(4);
    EXPECT_EQ(asked, (std::vector<std::string>{"pause true at 4", "switch at 5", "pause false at 6"}));
}

TEST_F(ScriptCommands, LoadSwitchesToTheNamedSceneAtTheEndOfItsFrame) {
    run(R"({"events": [{"frame": 2, "load": "Beta"}]})");
    frames(1);
    EXPECT_NE(scene().name(), "Beta");
    // Frame 2 both issues the load and completes it: the new scene is active as soon as this
    // returns.
    frames(1);
    EXPECT_EQ(scene().name(), "Beta");
}

TEST_F(ScriptCommands, FaultsAreRefusedWithFilePlaceAndReason) {
    struct Case {
        const char* events;
        const char* place;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"t": 1, "send": "Damage"})", "/events/0/to: ", "must be a name"},
        {R"({"t": 1, "send": "", "to": "Player"})", "/events/0/send: ", "must be a name"},
        {R"({"t": 1, "send": "Damage", "to": "Player", "arg": [1]})", "/events/0/arg: ", "must be a number"},
        {R"({"t": 1, "send": "Damage", "to": "Player", "down": true})", "/events/0/down: ", "does not belong"},
        {R"({"t": 1, "pause": 1})", "/events/0/pause: ", "true or false"},
        {R"({"t": 1, "timeScale": -1})", "/events/0/timeScale: ", "from 0 to 100"},
        {R"({"t": 1, "switchWeapon": false})", "/events/0/switchWeapon: ", "must be true"},
        {R"({"t": 1, "load": "Beta", "pause": true})", "/events/0: ", "exactly one of"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.events);
        try {
            (void)InputScript::fromJson(std::string(R"({"events": [)") + k.events + "]}", "cmds.json");
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            const std::string m = e.what();
            // With position 0, rfind can match only at the very start, so this checks that the
            // message begins with the file and the place.
            EXPECT_EQ(m.rfind(std::string("cmds.json: ") + k.place, 0), 0u) << m;
            EXPECT_NE(m.find(k.reason), std::string::npos) << m;
        }
    }
}

TEST_F(ScriptCommands, SceneNotInTheBuildOrderIsRefusedBeforeTheRun) {
    // Parsing accepts both names; only checkScenes, which is handed the build order, can tell that
    // "Gamma" is not in it. "Alpha" passes, so the fault is placed at event 1.
    const InputScript script =
        InputScript::fromJson(R"({"events": [{"t": 0, "load": "Alpha"}, {"t": 1, "load": "Gamma"}]})", "cmds.json");
    try {
        script.checkScenes(engine().content().buildOrder());
        ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cmds.json: /events/1/load: no scene named \"Gamma\" in the build order", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace rl::test
