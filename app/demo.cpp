/*
 * Turns a running game into a text log of its input and state hashes, and feeds such a log back.
 * On the recording side, each engine step must bring one inputWritten, which gathers what changed
 * in the input layer, and then one frameDone, which adds a state check when one is due and writes
 * the line; finish closes the log with the frame count. On the reading side, Demo::read checks the
 * text and fills the gaps between written frames, and Player sets one frame's input per step. Both
 * sides rely on hashState giving the same number for the same state.
 */
#include "app/demo.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/interface/screen.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"

namespace demo {

namespace {

// FNV-1a: fixed, so a hash means the same on every machine and build.
struct Fnv {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    void u32(std::uint32_t v) { bytes(&v, sizeof v); }
    void f(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void i(int v) { u32(static_cast<std::uint32_t>(v)); }
    void text(const std::string& s) {
        // The length goes in first so neighbouring strings cannot run together: "ab" then "c" and
        // "a" then "bc" feed different bytes.
        u32(static_cast<std::uint32_t>(s.size()));
        bytes(s.data(), s.size());
    }
    void vec(rl::Vec3 v) { f(v.x), f(v.y), f(v.z); }
    void quat(rl::Quat q) { f(q.x), f(q.y), f(q.z), f(q.w); }
};

// Brings a 64-bit hash down to 32 bits by mixing the upper half into the lower: 0x0000000100000003
// gives 3 ^ 1 = 2. Part hashes are kept in this form, written as 8 hex digits.
std::uint32_t fold(std::uint64_t h) { return static_cast<std::uint32_t>(h ^ (h >> 32)); }

// The enum's number is the index, with no range check, so the list must follow the order of
// rl::TouchPhase. Demo files hold these words; inputFault and Player::frameBegin turn them back by
// trying the numbers 0 to 4, so a sixth phase would need those loops extended too.
const char* phaseName(rl::TouchPhase p) {
    static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
    return names[static_cast<int>(p)];
}
const char* lookName(rl::LookSource s) {
    static const char* names[] = {"none", "mouse", "gamepad", "touch"};
    return names[static_cast<int>(s)];
}

// The part an object's state belongs to: itself at the top of the scene or one level under
// it, else its ancestor one level under the top. Sibling names repeat, so a later one of the
// same name counts on ("Crate#2").
struct PartNamer {
    // Keyed by address, which holds only while no object is destroyed; hashState makes a fresh
    // PartNamer for each call.
    std::map<const rl::SceneObject*, std::string> named;
    std::map<std::string, int> seen;
    const std::string& of(const rl::SceneObject& o) {
        // Climbs until the object has no grandparent. For a bone Enemies/Soldier_2/Hips it stops
        // at Soldier_2, whose parent Enemies is at the top; an object at the top stays where it
        // is.
        const rl::SceneObject* p = &o;
        while (p->parent() && p->parent()->parent()) p = p->parent();
        auto it = named.find(p);
        if (it != named.end()) return it->second;
        // A parent here is at the top of the scene, so the call to itself goes one level deep.
        // Naming the parent first carries its number along: a Crate under the second Enemies
        // becomes "Enemies#2/Crate".
        std::string path = p->parent() ? std::string(of(*p->parent())) + "/" + std::string(p->name()) : std::string(p->name());
        const int n = ++seen[path];
        if (n > 1) path += "#" + std::to_string(n);
        return named.emplace(p, path).first->second;
    }
};

InputFrame capture(rl::Engine& engine) {
    const rl::Input& in = engine.input();
    InputFrame f;
    f.written = in.written();
    f.touches = in.touches();
    if (in.hasPointer()) f.pointer = std::make_pair(in.pointer(), in.primaryButton());
    f.look = in.lookSource();
    f.screenW = rl::Screen::width;
    f.screenH = rl::Screen::height;
    return f;
}

bool sameTouches(const std::vector<rl::Touch>& a, const std::vector<rl::Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].phase != b[i].phase || std::bit_cast<std::uint64_t>(a[i].position) != std::bit_cast<std::uint64_t>(b[i].position))
            return false;
    return true;
}

// Picks the entries of `now` whose bits differ from `before`. A name without an earlier value is
// compared with 0 or false, so an axis that first appears at 0 is left out, while one going from
// 0.5 to 0 is written as 0.
template <class V> nlohmann::json changes(const std::map<std::string, V>& now, const std::map<std::string, V>& before) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, v] : now) {
        auto it = before.find(name);
        const V old = it == before.end() ? V{} : it->second;
        if (std::memcmp(&old, &v, sizeof v) != 0) out[name] = v;
    }
    return out;
}

}  // namespace

std::string hex(std::uint64_t v, int digits) { return fmt::format("{:0{}x}", v, digits); }

// The recorder and the replay both call this, so a change to what is hashed, or in what order,
// makes existing demos fail their checks; kGameVersion must then be bumped.
StateHash hashState(rl::Engine& engine) {
    StateHash out;
    Fnv all;
    Fnv level;
    level.f(LevelLogic::playerHealth);
    level.i(LevelLogic::enemyTerroristInScene);
    level.i(LevelLogic::enemyVehicleInScene);
    level.i(LevelLogic::towerTerroristInScene);
    level.i(LevelLogic::enemyActive);
    level.i(LevelLogic::gamePaused);
    const LevelLogic* hub = LevelLogic::intance.get();
    level.i(hub ? hub->levelComplete : -1);
    level.i(hub ? hub->gameOver : -1);
    out.parts.emplace_back("level", fold(level.h));
    all.u32(fold(level.h));

    Fnv player;
    rl::Scene& scene = engine.scene();
    // With no player in the scene nothing is fed in; the part is still listed, with the hash of no
    // bytes.
    if (const rl::SceneObject* p = scene.findWithTag(tags::Player)) {
        player.vec(p->position());
        player.quat(p->rotation());
    }
    out.parts.emplace_back("player", fold(player.h));
    all.u32(fold(player.h));

    PartNamer namer;
    std::map<std::string, Fnv> parts;
    // `parts` sorts by name; this list remembers which part came up first, and the replay needs
    // that order to name the first part that differs.
    std::vector<std::string> order;
    scene.forEachObject([&](rl::SceneObject& o) {
        // Skipped before naming and counting, so an inactive object takes no "#" number, and
        // switching one off alters both the count and the hashes.
        if (!o.activeInHierarchy()) return;
        ++out.objects;
        const std::string& part = namer.of(o);
        auto [it, fresh] = parts.try_emplace(part);
        if (fresh) order.push_back(part);
        for (Fnv* h : {&all, &it->second}) {
            h->text(std::string(o.name()));
            h->text(o.tag().str());
            h->vec(o.position());
            h->quat(o.rotation());
        }
    });
    for (const std::string& name : order) out.parts.emplace_back(name, fold(parts[name].h));
    out.all = all.h;
    return out;
}

// --- recording ---

Recorder::Recorder(rl::Engine& engine, const std::filesystem::path& file, const Header& header)
    : engine_(engine), file_(file), out_(file, std::ios::trunc | std::ios::binary) {
    if (!out_) throw std::runtime_error(fmt::format("{}: cannot be written", file.string()));
    nlohmann::json h = {{"demo", kFormat}, {"game", kGameVersion}, {"seed", header.seed}, {"adsReady", header.adsReady}};
    // The path is made absolute so that a replay started from another folder finds the same scene.
    // Either "sceneFile" or "scene" is written, not both, because Demo::read insists on that.
    if (header.sceneFile) h["sceneFile"] = std::filesystem::absolute(*header.sceneFile).string();
    else if (header.scene) h["scene"] = *header.scene;
    else h["scene"] = engine.content().buildOrder().empty() ? "" : engine.content().buildOrder().front();
    nlohmann::json prefs = nlohmann::json::object();
    // The values are taken as they stand now, so the recorder has to be built before a scene loads
    // and changes them. A float is written as the number of its bits, 0.5 as 1056964608, and comes
    // back exactly.
    for (const auto& [key, v] : engine.preferences().entries()) {
        if (const auto* i = std::get_if<std::int32_t>(&v)) prefs[key] = {"i", *i};
        else if (const auto* f = std::get_if<float>(&v)) prefs[key] = {"f", std::bit_cast<std::uint32_t>(*f)};
        else prefs[key] = {"s", std::get<std::string>(v)};
    }
    h["prefs"] = prefs;
    out_ << h.dump() << '\n';
    // Before the first frame the layer holds nothing any source wrote.
    last_.screenW = last_.screenH = -1;
    last_.look = rl::LookSource::None;
}

void Recorder::inputWritten() {
    ++frame_;
    line_ = nlohmann::json::object();
    const float dt = engine_.clock().unscaledDeltaTime();
    // lastDt_ starts at -1, so frame 1 writes its time; Demo::read needs that as a start and
    // carries it over to later frames. On a fixed clock "dt" then appears just once.
    if (std::bit_cast<std::uint32_t>(dt) != std::bit_cast<std::uint32_t>(lastDt_)) line_["dt"] = dt;
    lastDt_ = dt;
    if (pausePending_) line_["pause"] = true;
    pausePending_ = false;

    InputFrame now = capture(engine_);
    if (auto a = changes(now.written.axes, last_.written.axes); !a.empty()) line_["a"] = a;
    if (auto b = changes(now.written.buttons, last_.written.buttons); !b.empty()) line_["b"] = b;
    if (auto k = changes(now.written.keys, last_.written.keys); !k.empty()) line_["k"] = k;
    // Touches are written as a full list and not as differences; an empty list says that the last
    // finger is gone.
    if (!sameTouches(now.touches, last_.touches)) {
        nlohmann::json t = nlohmann::json::array();
        for (const rl::Touch& touch : now.touches) t.push_back({touch.id, phaseName(touch.phase), touch.position.x, touch.position.y});
        line_["t"] = t;
    }
    if (now.pointer && (!last_.pointer || std::bit_cast<std::uint64_t>(now.pointer->first) != std::bit_cast<std::uint64_t>(last_.pointer->first) ||
                        now.pointer->second != last_.pointer->second))
        line_["p"] = {now.pointer->first.x, now.pointer->first.y, now.pointer->second};
    if (now.look != last_.look) line_["l"] = lookName(now.look);
    if (now.screenW != last_.screenW || now.screenH != last_.screenH) line_["s"] = {now.screenW, now.screenH};
    last_ = std::move(now);
}

void Recorder::frameDone() {
    // A check each time the game clock passes a whole second.
    const double second = std::floor(engine_.clock().timePrecise());
    // One check however many seconds a step crosses: from 0.9 to 2.1 the floor goes from 0 to 2
    // and a single check is made. Starting at 0, the first check comes once game time reaches 1,
    // and while the clock stands still there is none.
    if (second > lastCheckSecond_) {
        lastCheckSecond_ = second;
        const StateHash state = hashState(engine_);
        line_["h"] = hex(state.all, 16);
        line_["n"] = state.objects;
        nlohmann::json changed = nlohmann::json::object();
        std::map<std::string, std::uint32_t> now;
        for (const auto& [name, h] : state.parts) {
            now[name] = h;
            auto it = parts_.find(name);
            if (it == parts_.end() || it->second != h) changed[name] = hex(h, 8);
        }
        // A part that was there at the last check and is gone now is written as null, which makes
        // the replay drop it from what it expects.
        for (const auto& [name, h] : parts_)
            if (!now.count(name)) changed[name] = nullptr;
        line_["o"] = changed;
        parts_ = std::move(now);
    }
    if (const auto& sent = engine_.input().playerMessages(); !sent.empty()) {
        nlohmann::json m = nlohmann::json::array();
        for (rl::Name n : sent) m.push_back(n.str());
        line_["m"] = m;
    }
    // A frame with nothing to tell leaves no line. The gap in the numbers stands for it, and
    // Demo::read fills it in.
    if (!line_.empty()) {
        nlohmann::json line = {{"f", frame_}};
        line.update(line_);
        out_ << line.dump() << '\n';
    }
    line_ = nlohmann::json::object();
}

// The count keeps quiet frames at the end, which left no lines, and the hash covers what happened
// after the last check.
bool Recorder::finish() {
    out_ << nlohmann::json({{"end", frame_}, {"h", hex(hashState(engine_).all, 16)}}).dump() << '\n';
    out_.close();
    // Closing flushes the buffer, so the answer comes after it; a stream error from an earlier
    // write is still set here as well.
    return !out_.fail();
}

// --- reading ---

namespace {

// JSON can hold 1e300, which fits a double but not a float; the bound, just under the largest
// float, keeps the later get<float> finite.
bool finiteNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= 3.4e38; }

template <class Names> bool named(const nlohmann::json& v, int count, Names name) {
    if (!v.is_string()) return false;
    for (int i = 0; i < count; ++i)
        if (v.get<std::string>() == name(i)) return true;
    return false;
}

// Why a line's input field `key` is not as a recording writes it, or empty: the replay reads
// the fields without asking again.
std::string inputFault(const std::string& key, const nlohmann::json& v) {
    auto each = [&](auto suits, const char* what) -> std::string {
        if (!v.is_object()) return fmt::format("\"{}\" must be an object of {}", key, what);
        for (const auto& [name, value] : v.items())
            if (!suits(value)) return fmt::format("\"{}\": \"{}\" must be {}", key, name, what);
        return {};
    };
    if (key == "a") return each(finiteNumber, "numbers");
    if (key == "b" || key == "k") return each([](const nlohmann::json& x) { return x.is_boolean(); }, "true or false");
    if (key == "t") {
        if (!v.is_array()) return "\"t\" must be a list of touches";
        for (const auto& t : v)
            if (!t.is_array() || t.size() != 4 || !t[0].is_number_integer() ||
                !named(t[1], 5, [](int p) { return phaseName(static_cast<rl::TouchPhase>(p)); }) || !finiteNumber(t[2]) || !finiteNumber(t[3]))
                return "\"t\": a touch must be [id, phase, x, y]";
        return {};
    }
    if (key == "p") {
        if (!v.is_array() || v.size() != 3 || !finiteNumber(v[0]) || !finiteNumber(v[1]) || !v[2].is_boolean())
            return "\"p\" must be [x, y, pressed]";
        return {};
    }
    if (key == "l") {
        if (!named(v, 4, [](int l) { return lookName(static_cast<rl::LookSource>(l)); })) return "\"l\" must name a look source";
        return {};
    }
    if (key == "s") {
        const auto side = [](const nlohmann::json& x) { return x.is_number_integer() && x.get<std::int64_t>() > 0 && x.get<std::int64_t>() <= 100000; };
        if (!v.is_array() || v.size() != 2 || !side(v[0]) || !side(v[1])) return "\"s\" must be [width, height] in pixels";
        return {};
    }
    return {};
}

}  // namespace

Demo Demo::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw rl::LoadError(fmt::format("{}: cannot be read", file.string()));
    Demo d;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> void { throw rl::LoadError(fmt::format("{}:{}: {}", file.string(), lineNo, why)); };
    auto hash = [&](const nlohmann::json& v, int digits) -> std::uint64_t {
        if (!v.is_string() || v.get<std::string>().size() != static_cast<std::size_t>(digits)) fail("a hash must be " + std::to_string(digits) + " hex digits");
        std::uint64_t out = 0;
        for (char c : v.get<std::string>()) {
            const int x = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (x < 0) fail("a hash must be " + std::to_string(digits) + " hex digits");
            out = out << 4 | static_cast<unsigned>(x);
        }
        return out;
    };
    float dt = 0;
    bool ended = false;
    for (std::string text; std::getline(in, text);) {
        ++lineNo;
        if (ended) fail("a line after the last one (\"end\")");
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            std::string what = e.what();
            if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
            fail(what);
        }
        if (!j.is_object()) fail("a line must be a JSON object");
        try {
            if (lineNo == 1) {
                if (!j.contains("demo") || !j["demo"].is_number_integer()) fail("not a demo (no \"demo\" format number)");
                if (j["demo"].get<int>() != kFormat)
                    fail(fmt::format("demo format {}, this game reads format {}", j["demo"].dump(), kFormat));
                const std::string game = j.value("game", "");
                if (game != kGameVersion) fail(fmt::format("recorded by game version \"{}\", this is \"{}\"", game, kGameVersion));
                d.header.seed = j.at("seed").get<std::uint64_t>();
                d.header.adsReady = j.value("adsReady", false);
                if (j.contains("scene") == j.contains("sceneFile")) fail("needs exactly one of \"scene\" or \"sceneFile\"");
                if (j.contains("scene")) d.header.scene = j["scene"].get<std::string>();
                else d.header.sceneFile = j["sceneFile"].get<std::string>();
                const nlohmann::json prefs = j.value("prefs", nlohmann::json::object());
                if (!prefs.is_object()) fail("\"prefs\" must be an object");
                for (const auto& [key, v] : prefs.items()) {
                    // As the recorder writes them: an int, a float's bits, a string.
                    const bool suits = v.is_array() && v.size() == 2 && v[0].is_string() &&
                                       ((v[0] == "i" && v[1].is_number_integer() && v[1].get<std::int64_t>() >= INT32_MIN &&
                                         v[1].get<std::int64_t>() <= INT32_MAX) ||
                                        (v[0] == "f" && v[1].is_number_unsigned() && v[1].get<std::uint64_t>() <= UINT32_MAX) ||
                                        (v[0] == "s" && v[1].is_string()));
                    if (!suits) fail("preference \"" + key + "\" must be [\"i\", a whole number], [\"f\", a float's bits] or [\"s\", text]");
                    d.prefs.emplace_back(key, v);
                }
                continue;
            }
            if (j.contains("end")) {
                const std::int64_t end = j["end"].get<std::int64_t>();
                // Equal is allowed: the last frame may have had a line of its own. With a line for
                // frame 100 and an "end" of 120, twenty quiet frames are added.
                if (end < static_cast<std::int64_t>(d.frames.size())) fail(fmt::format("\"end\" {} comes before frame {}", end, d.frames.size()));
                d.frames.resize(static_cast<std::size_t>(end), Frame{.dt = dt});
                d.finalHash = hash(j.at("h"), 16);
                d.endLine = lineNo;
                ended = true;
                continue;
            }
            const std::int64_t f = j.at("f").get<std::int64_t>();
            if (f <= static_cast<std::int64_t>(d.frames.size())) fail(fmt::format("frame {} does not follow frame {}", f, d.frames.size()));
            // The frames in between changed nothing: the same frame time, the same input.
            d.frames.resize(static_cast<std::size_t>(f), Frame{.dt = dt});
            // With 9 frames so far and an "f" of 12, frames 10 and 11 are quiet ones and this is
            // frame 12. The reference holds until the next line resizes the list.
            Frame& fr = d.frames.back();
            fr.line = lineNo;
            if (j.contains("dt")) dt = fr.dt = j["dt"].get<float>();
            // Written as a negation so NaN fails too. A first frame line without "dt" also ends
            // here, since dt is still 0.
            if (!(dt > 0) || !std::isfinite(dt)) fail("a frame needs a frame time (\"dt\") above 0");
            fr.pause = j.value("pause", false);
            if (j.contains("m")) fr.messages = j["m"].get<std::vector<std::string>>();
            for (const char* k : {"a", "b", "k", "t", "p", "l", "s"}) {
                if (!j.contains(k)) continue;
                if (const std::string fault = inputFault(k, j[k]); !fault.empty()) fail(fault);
                fr.input[k] = j[k];
            }
            if (j.contains("h")) {
                fr.check = true;
                fr.hash = hash(j["h"], 16);
                fr.objects = j.at("n").get<std::size_t>();
                // null turns into an empty optional, a part that is gone, as opposed to a name
                // that is not listed, which is unchanged.
                for (const auto& [name, v] : j.at("o").items())
                    fr.parts[name] = v.is_null() ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(hash(v, 8)));
            }
        } catch (const nlohmann::json::exception& e) {
            std::string what = e.what();
            if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
            fail(what);
        }
    }
    if (lineNo == 0) fail("empty file");
    if (!ended) fail("truncated: the last line (\"end\") is missing");
    return d;
}

// --- replaying ---

void Player::beforeFrameSteps() {
    // Has to run after frameBegin in the same step, which has already moved next_ on, so the
    // current frame is next_ - 1. Before the first frame there is none.
    if (next_ == 0 || next_ > demo_.frames.size()) return;
    for (const std::string& m : demo_.frames[next_ - 1].messages) engine_.sendPlayerMessage(rl::Name(m));
}

void Player::frameBegin() {
    if (next_ >= demo_.frames.size()) return;
    // Advances before the early return below, so quiet frames are counted and Player stays in step
    // with runReplay's loop, which hands the engine the same frame's dt.
    const Demo::Frame& f = demo_.frames[next_++];
    const nlohmann::json& in = f.input;
    // Nothing is reset: what a line leaves out must keep the value an earlier frame set, because
    // recordings hold changes only.
    if (in.empty()) return;
    rl::Input& input = engine_.input();
    if (in.contains("a"))
        for (const auto& [name, v] : in["a"].items()) input.setAxis(rl::Name(name), v.get<float>());
    if (in.contains("b"))
        for (const auto& [name, v] : in["b"].items()) input.setButton(rl::Name(name), v.get<bool>());
    if (in.contains("k"))
        for (const auto& [name, v] : in["k"].items()) input.setKey(rl::Name(name), v.get<bool>());
    if (in.contains("t")) {
        std::vector<rl::Touch> touches;
        for (const auto& t : in["t"]) {
            rl::Touch touch;
            touch.id = t.at(0).get<int>();
            const std::string phase = t.at(1).get<std::string>();
            for (int p = 0; p < 5; ++p)
                if (phase == phaseName(static_cast<rl::TouchPhase>(p))) touch.phase = static_cast<rl::TouchPhase>(p);
            touch.position = {t.at(2).get<float>(), t.at(3).get<float>()};
            touches.push_back(touch);
        }
        input.setTouches(std::move(touches));
    }
    if (in.contains("p")) input.setPointer({in["p"].at(0).get<float>(), in["p"].at(1).get<float>()}, in["p"].at(2).get<bool>());
    if (in.contains("l")) {
        const std::string look = in["l"].get<std::string>();
        for (int s = 0; s < 4; ++s)
            if (look == lookName(static_cast<rl::LookSource>(s))) input.setLookSource(static_cast<rl::LookSource>(s));
    }
    if (in.contains("s")) {
        rl::Screen::width = in["s"].at(0).get<int>();
        rl::Screen::height = in["s"].at(1).get<int>();
    }
}

}  // namespace demo
