// Messages by name: who receives them, how arguments arrive, and what is logged when they
// cannot be delivered.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

// Notes every message it takes as "Object.Operation argument".
class MsgReceiver : public Component {
public:
    // An empty reference is skipped by Hit. Set to an object further along a message's path, it
    // changes that path while the message is still under way.
    ObjectRef switchOff;  // Hit switches this object off, if set
    void Hit() {
        // Noted before the switch-off, so the trace already holds this receiver's line when the
        // other object goes inactive.
        note(*this, "Hit");
        if (switchOff) switchOff->setActive(false);
    }
    // fmt writes a float with as few digits as it needs, so 5 sent to this float operation is
    // noted as "Damage 5"; std::to_string would give "Damage 5.000000" and miss the expected
    // strings.
    void Damage(float amount) { note(*this, "Damage " + fmt::format("{}", amount)); }
    void Count(int n) { note(*this, "Count " + std::to_string(n)); }
    void Toggle(bool on) { note(*this, on ? "Toggle on" : "Toggle off"); }
    void Say(const std::string& text) { note(*this, "Say " + text); }
    // A coroutine in two halves: the first note is made when it is started, the second after it
    // resumes in the next frame. A test can thus tell a sequence that was merely started from one
    // that was run on.
    Sequence Salvo() {
        note(*this, "Salvo 1");
        co_await nextFrame();
        note(*this, "Salvo 2");
    }
};
// Messages find operations by the names listed here. "Reload" is not among them, which is why
// call("Reload") is expected to return false further down.
RL_COMPONENT(MsgReceiver, RL_OPERATIONS(Hit, Damage, Count, Toggle, Say, Salvo))

// Another class answering some of the same names, one with another argument type.
class MsgOther : public Component {
public:
    void Hit() { note(*this, "Other Hit"); }
    // Sent 2.5f, this Count takes the value while the whole-number Count of MsgReceiver refuses
    // it; sent 3, both take it and this one notes "Other Count 3".
    void Count(float n) { note(*this, "Other Count " + fmt::format("{}", n)); }
};
RL_COMPONENT(MsgOther, RL_OPERATIONS(Hit, Count))

class MsgDeaf : public Component {};
// Registered without operations, so it can sit on an object and still never count as a receiver.
RL_COMPONENT(MsgDeaf)

using Messages = EngineFixture;
using Strings = std::vector<std::string>;

// Five components are in play and two may answer: MsgDeaf has no Hit, the second MsgReceiver is
// disabled, and the one on Child belongs to another object, which a plain send does not visit.
TEST_F(Messages, SendMessageRunsTheOperationOnEveryEnabledComponentOfTheObject) {
    SceneObject& o = make("Target");
    o.addComponent<MsgDeaf>();
    o.addComponent<MsgReceiver>();
    o.addComponent<MsgReceiver>().setEnabled(false);
    o.addComponent<MsgOther>();
    make("Child", &o).addComponent<MsgReceiver>();
    EXPECT_EQ(o.sendMessage("Hit"), 2);
    EXPECT_EQ(trace(), (Strings{"Target.Hit", "Target.Other Hit"}));

    // The trace belongs to the fixture and keeps growing, so it is emptied to let the last check
    // speak for the second send alone.
    trace().clear();
    o.setActive(false);
    EXPECT_EQ(o.sendMessage("Hit", {}, Receiver::Optional), 0) << "an inactive object receives nothing";
    EXPECT_TRUE(trace().empty());
}

// The tree is Root over Mid and Sibling, Mid over Leaf and Off, Leaf over DisabledKid. The
// expected lists also fix the order: a parent before its children, and Mid's whole branch before
// Sibling.
TEST_F(Messages, BroadcastGoesDownAndSendUpwardsGoesUpThroughActiveObjects) {
    SceneObject& root = make("Root");
    SceneObject& mid = make("Mid", &root);
    SceneObject& leaf = make("Leaf", &mid);
    SceneObject& off = make("Off", &mid);
    SceneObject& sibling = make("Sibling", &root);
    for (SceneObject* o : {&root, &mid, &leaf, &off, &sibling}) o->addComponent<MsgReceiver>();
    off.setActive(false);
    SceneObject& disabledKid = make("DisabledKid", &leaf);
    // The object stays active and only its component is off, so a broadcast may reach DisabledKid
    // but must add neither a note nor a count there.
    disabledKid.addComponent<MsgReceiver>().setEnabled(false);

    struct Case {
        const char* what;
        // The three ways of sending share this signature, so one loop can drive them. Default
        // arguments do not work through a member pointer, so the loop passes the empty argument
        // and the Receiver itself.
        int (SceneObject::*send)(Name, const MessageArg&, Receiver);
        SceneObject* from;
        Strings receivers;
    };
    const Case cases[] = {
        {"send to Mid", &SceneObject::sendMessage, &mid, {"Mid.Hit"}},
        {"broadcast from Root", &SceneObject::broadcastMessage, &root, {"Root.Hit", "Mid.Hit", "Leaf.Hit", "Sibling.Hit"}},
        {"broadcast from Mid", &SceneObject::broadcastMessage, &mid, {"Mid.Hit", "Leaf.Hit"}},
        {"upwards from Leaf", &SceneObject::sendMessageUpwards, &leaf, {"Leaf.Hit", "Mid.Hit", "Root.Hit"}},
        {"upwards from Sibling", &SceneObject::sendMessageUpwards, &sibling, {"Sibling.Hit", "Root.Hit"}},
        {"broadcast from the inactive Off", &SceneObject::broadcastMessage, &off, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trace().clear();
        const int n = (k.from->*k.send)("Hit", {}, Receiver::Optional);
        EXPECT_EQ(trace(), k.receivers);
        // The returned count must equal the number of operations that ran, for instance 4 for the
        // broadcast from Root and 0 from Off.
        EXPECT_EQ(n, static_cast<int>(k.receivers.size()));
    }
}

// Root takes the message first and switches A off before the walk gets there. B is still active
// itself but lies under A, so the count is 1 and not 3: activity has to be looked at during the
// walk, not gathered beforehand.
TEST_F(Messages, ReceiverThatSwitchesOffAnotherObjectStopsTheMessageReachingIt) {
    SceneObject& root = make("Root");
    SceneObject& a = make("A", &root);
    SceneObject& b = make("B", &a);
    root.addComponent<MsgReceiver>().switchOff = a;
    a.addComponent<MsgReceiver>();
    b.addComponent<MsgReceiver>();
    EXPECT_EQ(root.broadcastMessage("Hit"), 1);
    EXPECT_EQ(trace(), (Strings{"Root.Hit"}));
}

TEST_F(Messages, ArgumentsArriveAsTheOperationTakesThemAndAWholeNumberAsAFloat) {
    SceneObject& o = make("Target");
    o.addComponent<MsgReceiver>();
    struct Case {
        const char* op;
        // The type of the literal decides what is sent: 5 is a whole number, 2.5f a float, true a
        // bool. The text is built as a std::string so that it does not go in as a character
        // pointer.
        MessageArg arg;
        const char* received;
    };
    const Case cases[] = {
        {"Damage", 5, "Target.Damage 5"},  // whole number into a float operation
        {"Damage", 2.5f, "Target.Damage 2.5"},
        {"Damage", -3, "Target.Damage -3"},
        {"Count", 4, "Target.Count 4"},
        {"Toggle", true, "Target.Toggle on"},
        {"Say", std::string("hello"), "Target.Say hello"},
        {"Hit", 12, "Target.Hit"},  // an operation without an argument ignores the one given
    };
    for (const Case& k : cases) {
        trace().clear();
        EXPECT_EQ(o.sendMessage(k.op, k.arg), 1);
        EXPECT_EQ(trace(), Strings{k.received});
    }
}

// A refused argument concerns one receiver only. With Count and 2.5f, MsgReceiver logs the error
// while MsgOther on the same object still gets the value; the other rows name operations MsgOther
// lacks, so their traces stay empty.
TEST_F(Messages, WrongArgumentTypeEndsThatReceiversStepWithOneLogLine) {
    SceneObject& o = make("Target");
    o.addComponent<MsgReceiver>();
    o.addComponent<MsgOther>();
    struct Case {
        const char* op;
        MessageArg arg;
        const char* why;
        Strings received;  // by the other receivers
    };
    const Case cases[] = {
        {"Count", 2.5f, "(Count): the operation takes a whole number, but was given the number 2.5", {"Target.Other Count 2.5"}},
        {"Damage", std::string("lots"), "(Damage): the operation takes a number, but was given the string \"lots\"", {}},
        {"Damage", MessageArg{}, "(Damage): the operation takes a number, but was given no argument", {}},
        {"Toggle", 1, "(Toggle): the operation takes true or false, but was given the whole number 1", {}},
        {"Say", 3, "(Say): the operation takes a string, but was given the whole number 3", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        trace().clear();
        // Made anew in each round, so the single line expected below comes from this case.
        LogCapture log;
        o.sendMessage(k.op, k.arg);
        EXPECT_EQ(trace(), k.received);
        // An ASSERT leaves the test on failure, so lines()[0] is not read from an empty log.
        ASSERT_EQ(log.lines().size(), 1u) << dump(log);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find("MsgReceiver on \"Target\""), std::string::npos) << dump(log);
        EXPECT_NE(log.lines()[0].text.find(k.why), std::string::npos) << dump(log);
    }
    trace().clear();
    EXPECT_EQ(o.sendMessage("Count", 3), 2) << "the receiver still takes the right argument afterwards";
    EXPECT_EQ(trace(), (Strings{"Target.Count 3", "Target.Other Count 3"}));
}

// Lonely has a deaf component and a disabled receiver, and Parent has no component, so each of the
// three ways ends with nobody to take the message, the upward one included.
TEST_F(Messages, RequiredReceiverLogsAWarningWhenThereIsNoneAndOptionalDoesNot) {
    SceneObject& parent = make("Parent");
    SceneObject& o = make("Lonely", &parent);
    o.addComponent<MsgDeaf>();
    o.addComponent<MsgReceiver>().setEnabled(false);  // a switched-off receiver does not count
    struct Case {
        int (SceneObject::*send)(Name, const MessageArg&, Receiver);
        const char* what;
    };
    const Case cases[] = {{&SceneObject::sendMessage, "send"},
                          {&SceneObject::broadcastMessage, "broadcast"},
                          {&SceneObject::sendMessageUpwards, "upwards"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LogCapture log;
        EXPECT_EQ((o.*k.send)("Hit", {}, Receiver::Optional), 0);
        EXPECT_TRUE(log.lines().empty()) << dump(log);
        EXPECT_EQ((o.*k.send)("Hit", {}, Receiver::Required), 0);
        ASSERT_EQ(log.lines().size(), 1u) << dump(log);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
        EXPECT_NE(log.lines()[0].text.find("\"Hit\""), std::string::npos) << dump(log);
        EXPECT_NE(log.lines()[0].text.find("\"Lonely\""), std::string::npos) << dump(log);
    }
    // The Receiver is left out in the three calls below, so three warnings show that Required is
    // the default for each way of sending.
    LogCapture log;
    o.sendMessage("Hit");
    o.broadcastMessage("Hit");
    o.sendMessageUpwards("Hit");
    EXPECT_EQ(linesAt(log, LogLevel::Warn, "\"Hit\""), 3) << "by default a receiver is expected\n" << dump(log);
    EXPECT_TRUE(trace().empty());
}

TEST_F(Messages, OperationReturningASequenceStartsItWhenReachedByName) {
    SceneObject& o = make("Gun");
    MsgReceiver& r = o.addComponent<MsgReceiver>();
    EXPECT_EQ(o.sendMessage("Salvo"), 1);
    EXPECT_EQ(trace(), (Strings{"Gun.Salvo 1"}));
    // After its first note the sequence waits at nextFrame and counts as running on the component;
    // one frame later it has finished and the count is back to 0.
    EXPECT_EQ(r.runningSequences(), 1);
    frames(1);
    EXPECT_EQ(trace(), (Strings{"Gun.Salvo 1", "Gun.Salvo 2"}));
    EXPECT_EQ(r.runningSequences(), 0);

    trace().clear();
    // call addresses this one component and tells by its result whether the operation was found,
    // where sendMessage returns a count for the whole object.
    EXPECT_TRUE(r.call("Damage", 1.5f));
    EXPECT_FALSE(r.call("Reload"));
    EXPECT_EQ(trace(), (Strings{"Gun.Damage 1.5"}));
}

}  // namespace
}  // namespace rl::test
