// Scene and prefab files: what a good file builds, how a bad one is refused (file, place,
// reason, and nothing loaded), spawning prefabs, and loads by build order, also asynchronous.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine_fixture.h"

namespace rl::test {
namespace {

// Counts awake steps: a refused file must not wake anything.
class FileWitness : public Component {
public:
    // Static, so the count outlives the scene and the component. SceneFiles::SetUp sets it back to
    // zero for each test.
    static inline int awakes = 0;
    void awake() override { ++awakes; }
};
RL_COMPONENT(FileWitness)

class FileMate : public Component {
public:
    // The tests tell one mate from another by this text, for example "second", "spare" or "lid".
    std::string role;
};
RL_COMPONENT(FileMate, RL_FIELDS(role))

// One designer field of each kind a scene file can set.
class FileBag : public Component {
public:
    // The defaults differ from what scene Alpha sets (true, 7, 2.5, "hello"), so a field the
    // loader skipped would show.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset{0.0f};
    std::vector<std::string> words;
    // target holds an object and mate a component on an object; a file gives both as object paths.
    // A path to an object without a FileMate is refused, as the component_not_there case checks.
    ObjectRef target;
    Ref<FileMate> mate;
    PrefabRef spawn;
};
RL_COMPONENT(FileBag, RL_FIELDS(flag, count, speed, label, offset, words, target, mate, spawn))

// What an awake step can already see of its scene.
class FileSeeker : public Component {
public:
    bool foundLaterObject = false, laterFieldsFilled = false;
    void awake() override {
        // The lookup goes through the active scene, so the scene being loaded must already be the
        // active one when its awake steps run.
        SceneObject* top = activeScene().find("Stack/Top");  // further down the file
        foundLaterObject = top != nullptr;
        // The chain stops at the first missing piece, so a missing object or bag gives false and
        // not a null dereference.
        laterFieldsFilled = top && top->getComponent<FileBag>() && top->getComponent<FileBag>()->target;
    }
};
RL_COMPONENT(FileSeeker)

// A process-wide value that scene loads must leave alone.
class FileCarry : public Component {
public:
    static inline int total = 0;
    // Adds one per frame step and carrier: one carrier over five frames gives 5.
    void frame() override { ++total; }
};
RL_COMPONENT(FileCarry)

// The one object of scene Beta.
class FileArrival : public Component {
public:
    // -1 means that start has not run yet; the total it copies begins at 0 and only grows.
    static inline int carriedAtStart = -1;
    void awake() override { note(*this, "awake"); }
    void onEnable() override { note(*this, "onEnable"); }
    void start() override {
        // Read in start, which runs in the first frame after the switch, so the value has been
        // through the whole load.
        carriedAtStart = FileCarry::total;
        note(*this, "start");
    }
    void frame() override { note(*this, "frame"); }
};
RL_COMPONENT(FileArrival)

// Watches an asynchronous load from a frame step of the scene being replaced.
class FileWatcher : public Component {
public:
    // Static so that the test can hand the load over and still read the result once the switch has
    // destroyed the component.
    static inline std::shared_ptr<SceneLoad> load;
    static inline bool sawDone = false;
    void frame() override {
        // load is null until a test sets it. sawDone is only ever raised here, so one frame step
        // that sees the finished load is enough.
        if (load && load->isDone()) sawDone = true;
    }
};
RL_COMPONENT(FileWatcher)

class SceneFiles : public EngineFixture {
protected:
    // The statics are cleared before the fixture's own SetUp, so that whatever runs during engine
    // setup already counts from a clean start.
    void SetUp() override {
        FileWitness::awakes = 0;
        FileCarry::total = 0;
        FileArrival::carriedAtStart = -1;
        FileWatcher::load.reset();
        FileWatcher::sawDone = false;
        EngineFixture::SetUp();
    }
    void TearDown() override {
        // Drops this test's share of the load first; the static would otherwise hold it into the
        // next test.
        FileWatcher::load.reset();
        EngineFixture::TearDown();
    }
    // Throws where a lookup gives null, so a missing object or component fails the one test with a
    // message instead of crashing the whole run. The result of find can be passed in unchecked for
    // the same reason.
    template <class C> static C& part(SceneObject* o) {
        if (!o) throw std::runtime_error("no such object");
        C* c = o->getComponent<C>();
        if (!c) throw std::runtime_error("no such component on " + o->name());
        return *c;
    }
};

TEST_F(SceneFiles, GoodSceneBuildsItsHierarchyTransformsTagsLayersAndActiveFlags) {
    engine().loadScene("Alpha");
    EXPECT_EQ(scene().name(), "Alpha");
    EXPECT_EQ(scene().buildIndex(), 0);
    std::vector<std::string> roots;
    for (SceneObject* o : scene().roots()) roots.push_back(o->name());
    // The comparison covers the order of the roots as well as their names.
    EXPECT_EQ(roots, (std::vector<std::string>{"World", "Holder", "Mates", "PlacedCrate", "Crate", "Stack"}));

    SceneObject* world = scene().find("World");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->tag(), Name("Ground"));
    EXPECT_EQ(world->layer(), 8);
    EXPECT_TRUE(near(world->position(), {1, 2, 3}));
    EXPECT_TRUE(sameRot(world->rotation(), fromEuler(0, 90, 0)));
    EXPECT_TRUE(near(world->lossyScale(), {2, 2, 2}));

    SceneObject* spot = scene().find("World/Spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->parent(), world);
    EXPECT_EQ(spot->layer(), 3);
    EXPECT_EQ(spot->tag(), Name("Untagged"));
    // Worked through: (0, 0, 1) doubled is (0, 0, 2), a quarter turn about Y makes it (2, 0, 0),
    // and the parent's (1, 2, 3) is added.
    EXPECT_TRUE(near(spot->position(), {3, 2, 3}));  // (0, 0, 1) scaled by 2 and turned towards +X

    // find passes over switched-off objects, so the hidden one has to be taken from its parent's
    // child list below.
    EXPECT_EQ(scene().find("World/Hidden"), nullptr);
    ASSERT_EQ(world->children().size(), 2u);
    SceneObject& hidden = *world->children()[1];
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_EQ(hidden.tag(), Name("Secret"));
    SceneObject* deep = hidden.findChild("Deep");
    ASSERT_NE(deep, nullptr);
    // Deep's own flag is on; only the switched-off parent makes it inactive in the hierarchy.
    EXPECT_TRUE(deep->activeSelf());
    EXPECT_FALSE(deep->activeInHierarchy());
    EXPECT_EQ(FileWitness::awakes, 0) << "a component under a hidden object does not wake";
    // No frame is stepped between this and the next check, so the awake step has to run inside
    // setActive.
    hidden.setActive(true);
    EXPECT_EQ(FileWitness::awakes, 1);
}

TEST_F(SceneFiles, GoodSceneFillsDesignerFieldsOfEverySupportedType) {
    engine().loadScene("Alpha");
    SceneObject* holder = scene().find("Holder");
    ASSERT_NE(holder, nullptr);
    const FileBag& bag = part<FileBag>(holder);
    EXPECT_TRUE(bag.flag);
    EXPECT_EQ(bag.count, 7);
    EXPECT_FLOAT_EQ(bag.speed, 2.5f);
    EXPECT_EQ(bag.label, "hello");
    EXPECT_TRUE(near(bag.offset, {1, 2.5f, -3}));
    EXPECT_EQ(bag.words, (std::vector<std::string>{"alpha", "bravo"}));
    EXPECT_EQ(bag.target.get(), scene().find("World/Spot"));
    // The same component instance is expected, not just an equal one. The role on the next line
    // confirms that the right mate was picked.
    EXPECT_EQ(bag.mate.get(), &part<FileMate>(scene().find("Mates/Second")));
    EXPECT_EQ(bag.mate->role, "second");
    // Stops here when null, because the next line dereferences it.
    ASSERT_NE(bag.spawn, nullptr);
    EXPECT_EQ(bag.spawn->name, "Crate");

    const auto mates = holder->getComponents<FileMate>();
    ASSERT_EQ(mates.size(), 1u);
    // A component switched off in the file is still built, still listed by getComponents, and
    // still has its fields filled.
    EXPECT_FALSE(mates[0]->enabled());
    EXPECT_EQ(mates[0]->role, "spare");

    // Every object exists and every field is filled before the first awake step.
    const FileSeeker& seeker = part<FileSeeker>(holder);
    EXPECT_TRUE(seeker.foundLaterObject);
    EXPECT_TRUE(seeker.laterFieldsFilled);
}

TEST_F(SceneFiles, PlacedPrefabTakesTheOverridesOfItsPlacement) {
    engine().loadScene("Alpha");
    SceneObject* placed = scene().find("PlacedCrate");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), Name("Cargo"));  // overridden
    EXPECT_EQ(placed->layer(), 4);            // from the prefab
    EXPECT_TRUE(near(placed->position(), {5, 0, 0}));
    EXPECT_TRUE(near(placed->lossyScale(), {1, 2, 1}));
    const FileBag& bag = part<FileBag>(placed);
    EXPECT_FLOAT_EQ(bag.speed, 9);                          // overridden on the prefab's own component
    EXPECT_EQ(bag.label, "crate");                          // kept from the prefab
    EXPECT_EQ(bag.target.get(), scene().find("World"));     // a scene path starts at the scene's top
    EXPECT_EQ(bag.mate.get(), &part<FileMate>(placed->findChild("Lid")));  // a prefab path starts at its root
    // One FileBag, merged with the placement's values, plus the added FileMate. Had the override
    // made a second bag, there would be three.
    ASSERT_EQ(placed->components().size(), 2u);
    EXPECT_EQ(part<FileMate>(placed).role, "added");
    std::vector<std::string> children;
    for (SceneObject* c : placed->children()) children.push_back(c->name());
    // The prefab's own child comes first, then the one the placement adds.
    EXPECT_EQ(children, (std::vector<std::string>{"Lid", "Sticker"}));

    SceneObject* plain = scene().find("Crate");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->tag(), Name("Prop"));
    EXPECT_EQ(part<FileBag>(plain).target.get(), plain) << "\".\" is the root of the placed prefab";
    EXPECT_EQ(part<FileBag>(plain).mate.get(), &part<FileMate>(plain->findChild("Lid")));
    // The 9 given to PlacedCrate must not reach another placement of the same prefab.
    EXPECT_FLOAT_EQ(part<FileBag>(plain).speed, 1);

    // A prefab placed inside a prefab: its paths start at its own root, the outer one's at the outer root.
    SceneObject* bottom = scene().find("Stack/Bottom");
    SceneObject* top = scene().find("Stack/Top");
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(part<FileBag>(bottom).target.get(), bottom);
    EXPECT_EQ(part<FileBag>(top).target.get(), bottom);
    EXPECT_EQ(part<FileBag>(top).label, "top");
    EXPECT_EQ(part<FileBag>(top).mate.get(), &part<FileMate>(top->findChild("Lid")));
    // A world position, so it includes where the stack around it stands.
    EXPECT_TRUE(near(top->position(), {0, 2, 10}));
}

TEST_F(SceneFiles, OverridesReachObjectsBelowAPlacedPrefabAndLeaveThePrefabAlone) {
    engine().loadSceneFile(engineContent() / "scenes" / "Overrides.json");
    SceneObject* top = scene().find("Tower/Top");
    ASSERT_NE(top, nullptr);
    SceneObject* lid = top->findChild("Lid");  // switched off: not found from the scene
    ASSERT_NE(lid, nullptr);
    EXPECT_FALSE(lid->activeSelf());
    EXPECT_EQ(lid->tag(), Name("Loose"));
    EXPECT_EQ(lid->layer(), 3);
    // Position, scale and rotation are compared in local terms, relative to the crate the lid sits
    // on.
    EXPECT_TRUE(near(lid->localPosition(), {0, 5, 0}));
    EXPECT_TRUE(near(lid->localScale(), {2, 2, 2}));
    EXPECT_TRUE(near(lid->localRotation() * kForward, fromEuler(0, 90, 0) * kForward));
    ASSERT_EQ(lid->components().size(), 1u) << "a component of a type the object has merges into it";
    EXPECT_EQ(part<FileMate>(lid).role, "open");

    SceneObject* bottom = scene().find("Tower/Bottom");
    ASSERT_NE(bottom, nullptr);
    const FileBag& bag = part<FileBag>(bottom);
    // Overrides merge field by field: speed changes to 7 while label, which the override leaves
    // out, stays "crate".
    EXPECT_FLOAT_EQ(bag.speed, 7);
    EXPECT_EQ(bag.label, "crate");                       // kept from the prefab
    EXPECT_EQ(bag.target.get(), scene().find("World"));  // an override's paths start where the placement's do
    EXPECT_EQ(bag.mate.get(), &part<FileMate>(bottom->findChild("Lid")));
    EXPECT_EQ(part<FileMate>(bottom).role, "base");  // a type it lacked is added

    // An object added by one override is there for a deeper one.
    SceneObject* flag = scene().find("Tower/Top/Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->tag(), Name("Banner"));

    // The same prefab placed again is as the prefab has it.
    SceneObject* plainLid = scene().find("Stack/Top/Lid");
    ASSERT_NE(plainLid, nullptr);
    EXPECT_EQ(plainLid->tag(), Name("Untagged"));
    EXPECT_EQ(part<FileMate>(plainLid).role, "lid");
    // Tower/Bottom got speed 7 from its override; this one must still have the prefab's 1, which
    // shows that the override did not write into the shared prefab.
    EXPECT_FLOAT_EQ(part<FileBag>(scene().find("Stack/Bottom")).speed, 1);
    EXPECT_EQ(scene().find("Stack/Top/Flag"), nullptr);
}

TEST_F(SceneFiles, SpawnedPrefabIsNamedAfterItAndItsPathsPointInsideTheCopy) {
    engine().loadScene("Alpha");
    const PrefabRef crate = part<FileBag>(scene().find("Holder")).spawn;
    ASSERT_NE(crate, nullptr);
    SceneObject& a = scene().instantiate(*crate, Vec3{0, 0, 20}, fromEuler(0, 90, 0));
    SceneObject& b = scene().instantiate(*crate);
    // Two copies are needed here: with one alone, paths resolved to the first copy made would go
    // unnoticed.
    for (SceneObject* copy : {&a, &b}) {
        EXPECT_EQ(copy->name(), "Crate(Clone)");
        EXPECT_EQ(part<FileBag>(copy).target.get(), copy);
        EXPECT_EQ(part<FileBag>(copy).mate.get(), &part<FileMate>(copy->findChild("Lid")));
    }
    EXPECT_TRUE(near(a.position(), {0, 0, 20}));
    // The lid sits at (0, 2, 0) in the crate. A turn about Y leaves that vector as it is, so the
    // expected place is (0, 2, 20).
    EXPECT_TRUE(near(a.findChild("Lid")->position(), Vec3{0, 0, 20} + fromEuler(0, 90, 0) * Vec3{0, 2, 0}));

    SceneObject& stack = scene().instantiate(*engine().content().prefab("Stack"));
    EXPECT_EQ(stack.name(), "Stack(Clone)");
    // Both ends are looked up below this clone, because Alpha has a Stack of its own that a scene
    // path could find instead.
    EXPECT_EQ(part<FileBag>(stack.findChild("Top")).target.get(), stack.findChild("Bottom"));
}

TEST_F(SceneFiles, PrefabMayNameItselfInAPrefabField) {
    // A spawner of its own kind refers to its prefab; that is not the prefab containing itself.
    PrefabRef spore;
    // Declared outside and assigned inside the macro, so that spore is still in scope afterwards.
    // A prefab field followed like a placed child would recurse here; real containment is refused
    // in the prefab_contains_itself case below.
    ASSERT_NO_THROW(spore = engine().content().prefab("Spore"));
    SceneObject& copy = scene().instantiate(*spore);
    EXPECT_EQ(part<FileBag>(&copy).spawn, spore);
    EXPECT_EQ(part<FileBag>(&copy).target.get(), &copy);
}

TEST_F(SceneFiles, FaultyFilesAreRefusedWithFilePlaceAndReasonAndNothingLoads) {
    struct Case {
        const char* file;
        const char* place;   // JSON pointer (or line and column)
        const char* reason;  // part of the message
    };
    // A JSON pointer is matched with the ": " on both sides, so ": /objects/1: " cannot pass for
    // ": /objects/1/prefab: ". Indices count from 0, making /objects/1 the second object. In a
    // pointer "~1" stands for a slash inside a key, so Top~1Ghost is the single key "Top/Ghost". A
    // fault within a prefab is reported at the placement, with the place inside the prefab in the
    // reason.
    const Case cases[] = {
        {"syntax_error", "line 4, column", "syntax error"},
        {"unknown_scene_key", ": /lights: ", "unknown key \"lights\""},
        {"unknown_type", ": /objects/1/components/0/type: ", "unknown component type \"NoSuchThing\""},
        {"unknown_field", ": /objects/1/components/0/sped: ", "FileBag has no field \"sped\""},
        {"string_for_float", ": /objects/1/components/0/speed: ", "FileBag.speed expects a number, got a string"},
        {"fraction_for_int", ": /objects/1/components/0/count: ", "FileBag.count expects a whole number, got a number"},
        {"missing_object", ": /objects/1/components/0/target: ", "no object \"Ghost\""},
        {"ambiguous_path", ": /objects/1/components/0/target: ", "ambiguous"},
        {"unknown_object_key", ": /objects/1/colour: ", "unknown key \"colour\""},
        {"missing_name", ": /objects/1: ", "needs a \"name\""},
        {"missing_prefab", ": /objects/1/prefab: ", "no prefab \"Nothing\""},
        {"prefab_contains_itself", ": /objects/1/prefab: ", "/children/0/children/0/prefab: prefab \"Loop\" contains itself"},
        {"faulty_prefab", ": /objects/1/prefab: ", "Cracked.json: /children/0/components/0/colour: FileBag has no field \"colour\""},
        {"component_not_there", ": /objects/1/components/0/mate: ", "\"World\" has no FileMate"},
        {"dot_in_scene", ": /objects/1/components/0/target: ", "\".\" names no object here"},
        {"bad_list_entry", ": /objects/1/components/0/words: ", "entry 1"},
        {"short_vector", ": /objects/1/components/0/offset: ", "expects a list of 3 numbers"},
        {"layer_out_of_range", ": /objects/1/layer: ", "0 to 31"},
        {"bad_position", ": /objects/1/position: ", "expected a list of 3 numbers"},
        {"deep_child_fault", ": /objects/1/children/0/components/0/count: ", "FileBag.count expects a whole number, got a string"},
        {"bad_prefab_override", ": /objects/1/components/0/speed: ", "FileBag.speed expects a number, got a string"},
        {"override_missing_path", ": /objects/1/overrides/Top~1Ghost: ", "no object \"Ghost\" (path \"Top/Ghost\")"},
        {"override_bad_value", ": /objects/1/overrides/Top~1Lid/active: ", "\"active\" must be true or false"},
        {"override_unknown_key", ": /objects/1/overrides/Top/name: ", "an override cannot set \"name\""},
        {"override_bad_field", ": /objects/1/overrides/Bottom/components/0/speed: ", "FileBag.speed expects a number, got a string"},
        {"override_not_object", ": /objects/1/overrides/Top: ", "an override must be an object, got a whole number"},
        {"overrides_on_plain_object", ": /objects/1/overrides: ", "only a placed prefab takes \"overrides\""},
    };
    // Beta has a single object, so the object count of 1 below would give away anything a refused
    // file left behind.
    engine().loadScene("Beta");
    SceneObject* arrival = scene().find("Arrival");
    ASSERT_NE(arrival, nullptr);
    frames(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const auto file = engineScenes() / "bad" / (std::string(k.file) + ".json");
        // An absent file is a LoadError too, so without this check a misspelt case would get as
        // far as the text comparisons.
        ASSERT_TRUE(std::filesystem::exists(file));
        std::string message;
        try {
            engine().loadSceneFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            message = e.what();
        }
        // rfind with position 0 can only match at the very start, so this tests that the message
        // begins with the file's path.
        EXPECT_EQ(message.rfind(file.string(), 0), 0u) << message;
        EXPECT_NE(message.find(k.place), std::string::npos) << message;
        EXPECT_NE(message.find(k.reason), std::string::npos) << message;
        // Nothing changed: the same scene, nothing of the file woke, and a frame later all is as before.
        EXPECT_EQ(&scene(), &arrival->scene());
        EXPECT_EQ(scene().find("Arrival"), arrival);
        EXPECT_EQ(scene().objectCount(), 1u);
        // A switch can be put off to the end of a frame; stepping one brings out a load that was
        // queued in spite of the error.
        frames(1);
        EXPECT_EQ(scene().find("Arrival"), arrival);
        EXPECT_EQ(FileWitness::awakes, 0);
    }
}

TEST_F(SceneFiles, LoadsByBuildOrderRefuseUnknownUnwrittenAndFaultyScenesAtTheCall) {
    engine().loadScene("Beta");
    SceneObject* arrival = scene().find("Arrival");
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and get the engine as
        // an argument.
        void (*load)(Engine&);
        const char* reason;
    };
    // An asynchronous load refuses an unknown name or an unwritten scene at the call, just as a
    // direct one does. A fault inside the file is different: the direct load throws here, while
    // the asynchronous one fails later through its SceneLoad.
    const Case cases[] = {
        {"unknown name", [](Engine& e) { e.loadScene("Nope"); }, "no scene \"Nope\" in the build order"},
        {"position past the end", [](Engine& e) { e.loadScene(4); }, "no scene at position 4"},
        {"negative position", [](Engine& e) { e.loadScene(-1); }, "no scene at position -1"},
        {"no file yet", [](Engine& e) { e.loadScene("Unwritten"); }, "has no scene file yet"},
        {"faulty file", [](Engine& e) { e.loadScene("Broken"); }, "/objects/1/components/0/speed"},
        {"unknown name, asynchronously", [](Engine& e) { (void)e.loadSceneAsync("Nope"); }, "no scene \"Nope\""},
        {"no file yet, asynchronously", [](Engine& e) { (void)e.loadSceneAsync("Unwritten"); }, "has no scene file yet"},
        {"missing scene file", [](Engine& e) { e.loadSceneFile(engineScenes() / "bad" / "absent.json"); }, "no such scene file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            k.load(engine());
            ADD_FAILURE() << "no error";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
        }
        // Gives a switch that was wrongly queued the time to happen before the scene is checked.
        frames(2);
        EXPECT_EQ(scene().name(), "Beta");
        EXPECT_EQ(scene().find("Arrival"), arrival);
    }
    EXPECT_EQ(FileWitness::awakes, 0);
}

TEST_F(SceneFiles, LoadAskedForInAFrameSwitchesAtTheEndOfThatFrame) {
    engine().loadScene("Alpha");
    frames(1);
    // An ObjectRef turns false once its object is destroyed, which a raw pointer could not tell.
    const ObjectRef oldHolder(scene().find("Holder"));
    ASSERT_TRUE(oldHolder);
    trace().clear();
    // Asked for between frames but during one: the switch waits for the frame's end.
    struct Asker : EngineSystem {
        Engine* engine;
        bool asked = false;
        // Runs inside the frame, so the request is deferred. The flag keeps it to one request;
        // without it Beta would be asked for again in every later frame.
        void afterFrameSteps() override {
            if (!asked) engine->loadScene("Beta");
            asked = true;
        }
        // stillOld starts false, so the check passes only if render ran and found Alpha still
        // active.
        void render() override { stillOld = Engine::current().scene().name() == "Alpha"; }
        bool stillOld = false;
    } asker;
    // A local struct cannot see the test's variables, so the engine is handed over before the
    // first frame uses it.
    asker.engine = &engine();
    engine().addSystem(asker);
    frames(1);
    EXPECT_TRUE(asker.stillOld) << "the rest of the frame runs in the old scene";
    EXPECT_EQ(scene().name(), "Beta");
    EXPECT_EQ(scene().buildIndex(), 1);
    EXPECT_FALSE(oldHolder);
    // The switch itself runs awake and onEnable; start and frame wait for the next frame, as the
    // second comparison shows.
    EXPECT_EQ(trace(), (std::vector<std::string>{"Arrival.awake", "Arrival.onEnable"}));
    frames(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"Arrival.awake", "Arrival.onEnable", "Arrival.start", "Arrival.frame"}));
    // The asker lives on this stack frame and must be taken out before it goes. The checks since
    // addSystem are EXPECTs, which do not return early past this line.
    engine().removeSystem(asker);
}

// Asks for a scene from an operation: a button's click, or a test sending the message.
class FileLeaver : public Component {
public:
    void Leave() { Engine::current().loadScene("Beta"); }
};
RL_COMPONENT(FileLeaver, RL_OPERATIONS(Leave))

TEST_F(SceneFiles, ALoadAskedForByAnOperationBetweenFramesWaitsForTheNextFramesEnd) {
    SceneObject& door = make("Door");
    door.addComponent<FileLeaver>();
    // The switch must not take the object away while its operation runs.
    door.sendMessage("Leave");
    // The reference is still good here because no frame has run since the message. The next
    // frame's end destroys the door, so it must not be used after that.
    EXPECT_EQ(scene().find("Door"), &door);
    frames(1);
    EXPECT_EQ(scene().name(), "Beta");
}

TEST_F(SceneFiles, AsyncLoadReportsProgressThenDoneThenSwitchesAtTheEndOfThatFrame) {
    SceneObject& old = make("Old");
    old.addComponent<FileWatcher>();
    const ObjectRef oldRef(old);
    frames(1);
    auto load = engine().loadSceneAsync("Beta");
    FileWatcher::load = load;
    // The call only registers the load; progress stays at zero until a frame is stepped.
    EXPECT_EQ(load->progress(), 0.0f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(load->sceneName(), "Beta");

    std::vector<float> progress;
    // Bounded to 60 frames, so a load that hangs fails the assertion below and does not stall the
    // run.
    for (int f = 0; f < 60 && !load->isDone(); ++f) {
        frames(1);
        // Leaves before recording, so the list holds only values seen while the load was
        // unfinished. The checks on the 0.9 limit depend on that.
        if (load->isDone()) break;
        progress.push_back(load->progress());
        EXPECT_TRUE(oldRef) << "the old scene stays until the load is done (frame " << f + 1 << ")";
        EXPECT_TRUE(trace().empty()) << "nothing of the new scene runs before the switch: " << dump(trace());
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.front(), 0.0f);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    // Progress stops at 0.9 until the load is done; the small margin allows for float rounding.
    for (float p : progress) EXPECT_LE(p, 0.9f + 1e-6f);
    EXPECT_NEAR(progress.back(), 0.9f, 1e-6f);

    // The order within the last frame is: the load becomes done, the old scene's frame steps run
    // and see it, then the scenes switch.
    EXPECT_TRUE(FileWatcher::sawDone) << "the old scene's last frame sees the load done";
    EXPECT_FALSE(oldRef) << "the switch happened at the end of that frame";
    EXPECT_EQ(scene().name(), "Beta");
    EXPECT_EQ(trace(), (std::vector<std::string>{"Arrival.awake", "Arrival.onEnable"}));
    frames(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"Arrival.awake", "Arrival.onEnable", "Arrival.start", "Arrival.frame"}));
}

TEST_F(SceneFiles, ProcessWideValuesSurviveASceneLoad) {
    make("Carrier").addComponent<FileCarry>();
    frames(5);
    ASSERT_EQ(FileCarry::total, 5);
    auto load = engine().loadSceneAsync("Beta");
    // A positive result means the condition came true within the 60 frames.
    ASSERT_GT(stepUntil([&] { return scene().name() == "Beta"; }, 60), 0);
    const int carried = FileCarry::total;
    // Not exactly 5: the carrier goes on counting in the frames the load takes.
    EXPECT_GE(carried, 5);
    frames(1);
    // Beta has no carrier, so the total stands still after the switch, and start must read the
    // same number.
    EXPECT_EQ(FileArrival::carriedAtStart, carried);
    engine().loadScene("Alpha");
    EXPECT_EQ(FileCarry::total, carried);
}

TEST_F(SceneFiles, AsyncLoadOfAFaultySceneFailsWithItsReasonAndKeepsTheScene) {
    // Set up before the load, so that the error line it logs is caught.
    LogCapture log;
    engine().loadScene("Beta");
    SceneObject* arrival = scene().find("Arrival");
    auto load = engine().loadSceneAsync("Broken");
    // A failed load also counts as done, so a wait on isDone ends either way and failed tells the
    // two apart.
    ASSERT_GT(stepUntil([&] { return load->isDone(); }, 60), 0);
    EXPECT_TRUE(load->failed());
    EXPECT_NE(load->error().find("/objects/1/components/0/speed"), std::string::npos) << load->error();
    EXPECT_EQ(linesAt(log, LogLevel::Error, "Broken"), 1) << dump(log);
    // Two more frames show that the failure did not leave a switch pending.
    frames(2);
    EXPECT_EQ(scene().name(), "Beta");
    EXPECT_EQ(scene().find("Arrival"), arrival);
    EXPECT_EQ(FileWitness::awakes, 0);
}

class ThreadedSceneFiles : public SceneFiles {
protected:
    // Without deterministic loads the work happens on the loader thread, and the number of frames
    // it takes depends on timing. Tests on this fixture therefore wait for a condition and do not
    // count frames.
    EngineOptions options() const override { return {.contentDir = engineContent(), .deterministicLoads = false}; }
};

TEST_F(ThreadedSceneFiles, AsyncLoadOnTheLoaderThreadCompletesWithinBoundedFrames) {
    make("Old");
    auto load = engine().loadSceneAsync("Alpha");
    std::vector<float> progress;
    // Generous: the loader thread reads a few small files while the main thread steps frames.
    const int ran = stepUntil(
        [&] {
            // Sampled on each poll, the one that ends the wait included, so the 0.9 limit below
            // holds for that last value too.
            progress.push_back(load->progress());
            // Gives the loader thread time to work. With 50000 polls of at least 200 microseconds
            // each, the wait lasts at least 10 seconds before it gives up.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Both parts are needed: the load can already be done in a frame whose switch has not
            // happened yet.
            return load->isDone() && scene().name() == "Alpha";
        },
        50000);
    ASSERT_GT(ran, 0) << "the load never completed";
    EXPECT_FALSE(load->failed()) << load->error();
    for (float p : progress) EXPECT_LE(p, 0.9f + 1e-6f);
    EXPECT_EQ(scene().find("Old"), nullptr);
    EXPECT_NE(scene().find("Stack/Top"), nullptr);
    // References must resolve to objects of the new scene just as they do in a direct load.
    EXPECT_EQ(part<FileBag>(scene().find("Stack/Top")).target.get(), scene().find("Stack/Bottom"));
}

TEST_F(ThreadedSceneFiles, FaultyAsyncLoadOnTheLoaderThreadFailsAndKeepsTheScene) {
    LogCapture log;
    SceneObject& keeper = make("Keeper");
    auto load = engine().loadSceneAsync("Broken");
    const int ran = stepUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return load->isDone();
        },
        50000);
    ASSERT_GT(ran, 0);
    EXPECT_TRUE(load->failed());
    EXPECT_NE(load->error().find("FileBag.speed"), std::string::npos) << load->error();
    // One frame past the failure, where a late switch would have removed the keeper.
    frames(1);
    EXPECT_EQ(scene().find("Keeper"), &keeper);
}

// Whether an engine can start, and step, after one whose content folder could not be read.
int startAfterAFailedStart() {
    bool threw = false;
    try {
        // When the constructor throws, the destructor does not run, so the constructor itself has
        // to undo whatever marks an engine as existing. The exists check below tests that.
        Engine broken(EngineOptions{.contentDir = engineScenes() / "no-such-folder"});
    } catch (const LoadError&) {
        threw = true;
    }
    // Each exit code names the step that went wrong: 2 for no error on the bad folder, 3 for an
    // engine left registered, 4 for a second engine that could not start or step.
    if (!threw) return 2;
    if (Engine::exists()) return 3;
    try {
        Engine next(EngineOptions{.contentDir = engineContent()});
        next.step(kFrame);
    } catch (...) {
        // Turns any exception into a code, since one that escaped would end the child process
        // without saying which step failed.
        return 4;
    }
    return 0;
}

// In a child process, so that a failed start cannot spoil the engines of the other tests.
TEST(EngineStartDeathTest, UnreadableContentFolderThrowsAndLeavesNoEngineBehind) {
    // A plain TEST without the fixture, so no other engine exists in the process and the exists
    // check means what it says. std::exit hands the result over as the exit code; a statement that
    // merely returned would fail the death test.
    EXPECT_EXIT(std::exit(startAfterAFailedStart()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rl::test
