// Registration: a derived class lists only its own fields and operations and inherits the
// rest of its base's table; the base itself is no component a scene file can name.
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine_fixture.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

// Root of a three-step chain. Reload is an ordinary method and Fire is virtual, and that
// difference decides which body runs when a derived class is sent the message.
class RegGun : public Component {
public:
    float range = 0;
    int rounds = 0;
    void Reload() { note("RegGun.Reload"); }
    virtual void Fire() { note("RegGun.Fire"); }
};
RL_COMPONENT_BASE(RegGun, RL_FIELDS(range, rounds), RL_OPERATIONS(Reload, Fire))

class RegRifle : public RegGun {
public:
    bool silenced = false;
    void Silence() { note("RegRifle.Silence"); }
    void Fire() override { note("RegRifle.Fire"); }
};
// Fire is overridden but not listed: the entry inherited from RegGun calls it virtually and so
// lands in the override.
RL_COMPONENT(RegRifle, RL_BASE(RegGun), RL_FIELDS(silenced), RL_OPERATIONS(Silence))

// Two steps down, and a class that declares an inherited operation again.
class RegMarksman : public RegRifle {
public:
    float zoom = 1;
    // Hides RegGun::Reload instead of overriding it, so the registration has to list Reload again
    // for the name to reach this body.
    void Reload() { note("RegMarksman.Reload"); }
};
RL_COMPONENT(RegMarksman, RL_BASE(RegRifle), RL_FIELDS(zoom), RL_OPERATIONS(Reload))

std::vector<std::string> fieldNames(const char* type) {
    std::vector<std::string> names;
    // The type must be registered, because the result of find is used without a null check. Names
    // keep the order of the table.
    for (const FieldInfo& f : ComponentClass::find(type)->fields) names.push_back(f.name);
    return names;
}

using Registration = EngineFixture;

TEST_F(Registration, ADerivedClassHasItsBasesFieldsFirstThenItsOwn) {
    EXPECT_EQ(fieldNames("RegRifle"), (std::vector<std::string>{"range", "rounds", "silenced"}));
    EXPECT_EQ(fieldNames("RegMarksman"), (std::vector<std::string>{"range", "rounds", "silenced", "zoom"}));
}

TEST_F(Registration, InheritedOperationsAreReachedByNameAndTheClosestDeclarationWins) {
    struct Case {
        const char* type;
        const char* operation;
        const char* runs;
    };
    const Case cases[] = {
        {"RegRifle", "Reload", "RegGun.Reload"},      {"RegRifle", "Fire", "RegRifle.Fire"},  // virtual: the override runs
        {"RegRifle", "Silence", "RegRifle.Silence"},  {"RegMarksman", "Reload", "RegMarksman.Reload"},
        {"RegMarksman", "Silence", "RegRifle.Silence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.operation);
        // Each case compares the whole trace, so notes from the case before must go first. A base
        // version running as well as the closest one would also fail the comparison.
        trace().clear();
        SceneObject& o = make(c.type);
        o.addComponent(*ComponentClass::find(c.type));
        o.sendMessage(Name(c.operation));
        EXPECT_EQ(trace(), (std::vector<std::string>{c.runs}));
    }
}

TEST_F(Registration, SceneFilesSetInheritedFieldsButCannotNameTheBase) {
    TempFolder folder;
    // The fields come from all three levels: range and rounds from RegGun, silenced from RegRifle,
    // zoom from RegMarksman itself.
    folder.write("good.json", R"({"name": "Range", "objects": [{"name": "Rifle", "components": [
        {"type": "RegMarksman", "range": 120, "rounds": 5, "silenced": true, "zoom": 4}]}]})");
    folder.write("base.json", R"({"name": "Range", "objects": [{"name": "Gun", "components": [{"type": "RegGun"}]}]})");

    engine().loadSceneFile(folder.dir() / "good.json");
    const auto& rifle = *scene().find("Rifle")->getComponent<RegMarksman>();
    EXPECT_FLOAT_EQ(rifle.range, 120);
    EXPECT_EQ(rifle.rounds, 5);
    EXPECT_TRUE(rifle.silenced);
    EXPECT_FLOAT_EQ(rifle.zoom, 4);

    try {
        engine().loadSceneFile(folder.dir() / "base.json");
        ADD_FAILURE() << "a base class loaded as a component";
    } catch (const LoadError& e) {
        // The pointer counts from 0: the first object, its first component, the type key.
        EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/type: unknown component type \"RegGun\""), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace rl::test
