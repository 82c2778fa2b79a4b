// The event trace: which lines the engine's hooks write, what they carry, the filter and the
// ring of recent lines.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/trace.h"
#include "engine_fixture.h"

namespace rl::test {
namespace {

class TraceEar : public Component {
public:
    // The bodies are empty because these tests look at the lines the trace writes about the calls,
    // not at any effect.
    void Damage(float) {}
    void Ping() {}
};
RL_COMPONENT(TraceEar, RL_OPERATIONS(Damage, Ping))

// Sends from its frame step: the trace names it as the sender.
class TraceMouth : public Component {
public:
    ObjectRef to;
    void frame() override {
        if (!to) return;
        to->sendMessage("Damage", 2.5f);
        // TraceEar has no operation of this name, which gives the trace a message without argument
        // that nobody takes.
        to->sendMessage("Nothing", {}, Receiver::Optional);
    }
};
RL_COMPONENT(TraceMouth)

using Lines = std::vector<nlohmann::json>;

class TraceTest : public EngineFixture {
protected:
    void TearDown() override {
        // The trace is reached through static calls and is not owned by the fixture, so it is
        // stopped here before the engine goes. Otherwise it would carry over into the next test.
        Trace::stop();
        EngineFixture::TearDown();
    }
    // ASSERT_TRUE returns from this helper alone, which is why it has to be void. The calling test
    // goes on after a failed start.
    static void start(std::uint32_t kinds = kAllTraceKinds) { ASSERT_TRUE(Trace::start(kinds, std::nullopt)); }
    // The mask has one bit per kind, at the position given by the enumerator's value.
    static std::uint32_t only(TraceKind k) { return 1u << static_cast<unsigned>(k); }
    // The recorded lines of one kind, parsed.
    static Lines lines(std::string_view kind) {
        // The order of Trace::recent() is kept, so tests can index the result by age. A line that
        // is not valid JSON makes parse throw and fails the test.
        Lines out;
        for (const std::string& text : Trace::recent()) {
            nlohmann::json j = nlohmann::json::parse(text);
            if (j["kind"] == kind) out.push_back(std::move(j));
        }
        return out;
    }
};

TEST(TraceKinds, AListOfKnownKindsParsesAndAnythingElseIsRefusedByName) {
    // Naming a kind twice sets the same bit again and is accepted. Names are case-sensitive, so
    // "Sound" is refused, and one bad name refuses the whole list.
    struct Case {
        const char* list;
        std::uint32_t mask;  // 0: refused
        const char* named;   // what the refusal quotes
    };
    const std::uint32_t message = 1u << static_cast<unsigned>(TraceKind::Message);
    const std::uint32_t sound = 1u << static_cast<unsigned>(TraceKind::Sound);
    const std::uint32_t scene = 1u << static_cast<unsigned>(TraceKind::Scene);
    const Case cases[] = {
        {"message", message, ""},
        {"sound,message,scene", message | sound | scene, ""},
        {"sound,sound", sound, ""},
        {"Sound", 0, "\"Sound\""},
        {"sound,,scene", 0, "\"\""},
        {"message,", 0, "\"\""},
        {"", 0, "\"\""},
        {"shots", 0, "\"shots\""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto mask = parseTraceKinds(c.list, error);
        if (c.mask) {
            EXPECT_EQ(mask, c.mask) << c.list;
        } else {
            EXPECT_FALSE(mask) << c.list;
            EXPECT_NE(error.find(c.named), std::string::npos) << c.list << ": " << error;
        }
    }
}

TEST_F(TraceTest, AMessageLineNamesSenderReceiverArgumentAndWhetherAnyoneTookIt) {
    SceneObject& target = make("Target");
    target.addComponent<TraceEar>();
    make("Shooter").addComponent<TraceMouth>().to = ObjectRef(&target);
    start();
    // TraceMouth sends twice from its frame step, which gives the first two lines with a sender.
    frames(1);
    target.sendMessage("Ping");  // between frames: no component sends it

    const Lines m = lines("message");
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0]["frame"], 1);
    EXPECT_EQ(m[0]["sender"], "Shooter");
    EXPECT_EQ(m[0]["senderComponent"], "TraceMouth");
    EXPECT_EQ(m[0]["receiver"], "Target");
    EXPECT_EQ(m[0]["name"], "Damage");
    // 2.5 has an exact binary form, so it can be compared for equality after passing through float
    // and JSON.
    EXPECT_EQ(m[0]["argument"], 2.5);
    EXPECT_EQ(m[0]["received"], true);
    EXPECT_EQ(m[1]["name"], "Nothing");
    EXPECT_EQ(m[1]["argument"], nullptr);
    EXPECT_EQ(m[1]["received"], false);
    EXPECT_EQ(m[2]["sender"], nullptr);
    EXPECT_EQ(m[2]["received"], true);
}

TEST_F(TraceTest, AnInvocationLineCarriesTheTimeItWasDueAndTheTimeItRan) {
    // Invoked before the trace starts: the line is written when the operation runs, not when it is
    // asked for.
    make("Clock").addComponent<TraceEar>().invoke("Ping", 0.1f);
    start();
    frames(12);
    const Lines inv = lines("invoke");
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(inv[0]["object"], "Clock");
    EXPECT_EQ(inv[0]["component"], "TraceEar");
    EXPECT_EQ(inv[0]["name"], "Ping");
    const double due = inv[0]["scheduled"], ran = inv[0]["actual"];
    EXPECT_NEAR(due, 0.1, 1e-6);
    // The tiny allowance is for rounding. The run may come at the due time or later, but by less
    // than one frame.
    EXPECT_GE(ran + 1e-9, due);
    EXPECT_LT(ran, due + kFrame);
    EXPECT_EQ(inv[0]["time"], ran);
}

TEST_F(TraceTest, SpawnsAndRemovalsNameTheObjectAndWhereItIs) {
    SceneObject& original = make("Crate");
    original.addComponent<TraceEar>();
    // Started after the original was made, so the copy accounts for the one spawn line.
    start();
    SceneObject& copy = scene().instantiate(original, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    // The removal is due after 0.05 s, about three frames, so the five stepped below cover it. Its
    // recorded time may be off by up to one frame.
    scene().destroy(copy, 0.05f);
    frames(5);
    const Lines spawned = lines("spawn"), removed = lines("remove");
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]["template"], "Crate");
    EXPECT_EQ(spawned[0]["name"], "Crate(Clone)");
    EXPECT_EQ(spawned[0]["position"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]["name"], "Crate(Clone)");
    EXPECT_EQ(removed[0]["position"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
    EXPECT_NEAR(removed[0]["time"].get<double>(), 0.05, kFrame);
}

TEST_F(TraceTest, OnlyTheKindsAskedForAreRecordedAndNoneOnceStopped) {
    SceneObject& target = make("Target");
    // Invoked before the start and due in the first frame, so both an invocation and a message
    // occur while just invocations are being recorded.
    target.addComponent<TraceEar>().invoke("Ping", 0);
    start(only(TraceKind::Invoke));
    target.sendMessage("Ping");
    frames(2);
    EXPECT_EQ(lines("invoke").size(), 1u);
    EXPECT_TRUE(lines("message").empty());

    start(only(TraceKind::Message));
    Trace::stop();
    target.sendMessage("Ping");
    // The invocation line from the first half must be gone as well, not just the message sent
    // after the stop.
    EXPECT_TRUE(Trace::recent().empty());
}

TEST_F(TraceTest, TheRingKeepsTheLastLinesOldestFirst) {
    SceneObject& target = make("Target");
    target.addComponent<TraceEar>();
    start(only(TraceKind::Message));
    // Ten more than the ring holds, so the messages with arguments 0 to 9 are pushed out and the
    // oldest one left carries 10.
    const int sent = static_cast<int>(Trace::kRecent) + 10;
    for (int i = 0; i < sent; ++i) target.sendMessage("Damage", static_cast<float>(i));
    const Lines m = lines("message");
    ASSERT_EQ(m.size(), Trace::kRecent);
    EXPECT_EQ(m.front()["argument"], 10.0);
    EXPECT_EQ(m.back()["argument"], static_cast<double>(sent - 1));
}

}  // namespace
}  // namespace rl::test
