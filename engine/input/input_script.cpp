/*
 * Parses a JSON list of timed events and plays it into a running engine. A fault found while
 * parsing throws LoadError with its place, so no partly read script is returned. Once an engine is
 * attached, the start of each frame applies the events that have fallen due, in file order, and
 * then drops them. Fingers outlive their events: the script keeps its own list of touches between
 * frames, ages their phases and merges them with the touches of other sources. What depends on the
 * engine, such as scene names, target objects and game hooks, is checked only at run time.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/json_file.h"
#include "engine/input/input_names.h"

namespace rl {

InputScript::InputScript(Engine& engine, std::vector<Event> events) : engine_(&engine), events_(std::move(events)) {}

InputScript InputScript::fromFile(const std::filesystem::path& file) {
    // Binary mode hands the parser the file's own bytes, with no line-end translation to shift the
    // positions it reports.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream s;
    s << in.rdbuf();
    return fromJson(s.str(), file.string());
}

// The script returned has no engine yet: attach must be called before frameBegin, which uses the
// pointer without a test.
InputScript InputScript::fromJson(const std::string& text, const std::string& origin) {
    using json = nlohmann::json;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // A syntax error, or a number beyond the library's range: the place either way.
        throw LoadError(jsonfile::parseFault(text, origin, e));
    }
    // Throws on every call, so the code after a failed check may rely on the value having passed.
    auto fail = [&](const std::string& place, const std::string& why) -> void {
        throw LoadError(fmt::format("{}: {}: {}", origin, place, why));
    };
    // The order of the tests matters: operator[] on a non-const json object would add a missing
    // "events" as null, so contains is asked first.
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        fail("/", "expected {\"events\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "events") fail("/" + it.key(), "unknown key \"" + it.key() + "\"");

    InputScript script;
    script.origin_ = origin;
    static const std::set<std::string> keys = {"t",     "frame", "axis", "button", "key", "touch", "value",        "down", "phase",
                                               "x",     "y",     "send", "to",     "arg", "pause", "timeScale", "switchWeapon", "load"};
    const json& events = doc["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        const std::string at = "/events/" + std::to_string(i);
        if (!e.is_object()) fail(at, "an event must be an object");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!keys.count(it.key())) fail(at + "/" + it.key(), "unknown key \"" + it.key() + "\"");
        Event ev;
        // Applied events are erased from the list later, so the position in the file is stored for
        // faults found during the run.
        ev.index = i;
        // The two are equal when both are present or both are missing, so one comparison refuses
        // either case.
        if (e.contains("t") == e.contains("frame")) fail(at, "an event needs exactly one of \"t\" or \"frame\"");
        if (e.contains("t")) {
            if (!e["t"].is_number() || e["t"].get<double>() < 0) fail(at + "/t", "\"t\" must be a number of seconds, 0 or more");
            ev.t = e["t"].get<double>();
        } else {
            // A number written as 90.0 is a floating-point value to the parser and is refused,
            // though it is whole.
            if (!e["frame"].is_number_integer() || e["frame"].get<long long>() < 0)
                fail(at + "/frame", "\"frame\" must be a whole number, 0 or more");
            ev.byFrame = true;
            ev.frame = e["frame"].get<std::int64_t>();
        }
        int kinds = 0;
        // Presence counts, whatever the value: an event with "button" and "key" gives 2 and is
        // refused. The branches below rely on exactly one kind being there.
        for (const char* k : {"axis", "button", "key", "touch", "send", "pause", "timeScale", "switchWeapon", "load"}) kinds += e.contains(k);
        if (kinds != 1)
            fail(at, "an event needs exactly one of \"axis\", \"button\", \"key\", \"touch\", \"send\", \"pause\", \"timeScale\", "
                     "\"switchWeapon\" or \"load\"");
        // Keys of another kind of event would be ignored, silently.
        auto only = [&](std::initializer_list<const char*> allowed) {
            for (auto it = e.begin(); it != e.end(); ++it) {
                const std::string& k = it.key();
                if (k == "t" || k == "frame" || std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; })) continue;
                fail(at + "/" + k, "\"" + k + "\" does not belong to this kind of event");
            }
        };
        auto needText = [&](const char* k) {
            // The tests run in this order because operator[] on a const json needs the key to
            // exist, and get on a value of another type would throw the library's exception
            // instead of a LoadError with the place.
            if (!e.contains(k) || !e[k].is_string() || e[k].get<std::string>().empty())
                fail(at + "/" + k, std::string("\"") + k + "\" must be a name");
            return e[k].get<std::string>();
        };
        auto needString = [&](const char* k, std::span<const Name> known, const char* kind) {
            // Text and emptiness are checked first, so the lookup below only has to tell known
            // names from unknown ones.
            const Name name(needText(k));
            // A misspelt name would press nothing, silently.
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                std::string list;
                for (const Name& n : known) list += (list.empty() ? "" : ", ") + std::string(n.str());
                fail(at + "/" + k, fmt::format("no {} named \"{}\"; known: {}", kind, e[k].get<std::string>(), list));
            }
            return name;
        };
        auto needBool = [&](const char* k) {
            if (!e.contains(k) || !e[k].is_boolean()) fail(at + "/" + k, std::string("\"") + k + "\" must be true or false");
            return e[k].get<bool>();
        };
        auto needNumber = [&](const char* k) {
            if (!e.contains(k) || !e[k].is_number()) fail(at + "/" + k, std::string("\"") + k + "\" must be a number");
            // NOTE: a double beyond float's range has no float to become (undefined behaviour).
            if (!(std::fabs(e[k].get<double>()) <= 1e9)) fail(at + "/" + k, fmt::format("{} is out of range (at most 1e+09 either way)", e[k].dump()));
            return e[k].get<float>();
        };
        if (e.contains("send")) {
            only({"send", "to", "arg"});
            ev.kind = Event::Kind::Send;
            // The message and its target are free text here: no list of them exists while parsing,
            // so the object is looked up when the event falls due.
            ev.name = Name(needText("send"));
            ev.target = needText("to");
            if (e.contains("arg")) {
                // The branches go from narrow to wide: 10 is kept as an int, 10.5 as a float, and
                // 3000000000 exceeds both number limits and is refused.
                const json& a = e["arg"];
                // A whole number stays one: the receiver turns it into a float if it takes one.
                if (a.is_number_integer() && std::fabs(a.get<double>()) <= 2147483647.0) ev.arg = a.get<int>();
                else if (a.is_number() && std::fabs(a.get<double>()) <= 1e9) ev.arg = a.get<float>();
                else if (a.is_boolean()) ev.arg = a.get<bool>();
                else if (a.is_string()) ev.arg = a.get<std::string>();
                else fail(at + "/arg", "\"arg\" must be a number (at most 1e+09 either way), true or false, or a string");
            }
        } else if (e.contains("pause")) {
            only({"pause"});
            ev.kind = Event::Kind::Pause;
            ev.down = needBool("pause");
        } else if (e.contains("timeScale")) {
            only({"timeScale"});
            ev.kind = Event::Kind::TimeScale;
            ev.value = needNumber("timeScale");
            if (ev.value < 0 || ev.value > 100) fail(at + "/timeScale", "\"timeScale\" must be a number from 0 to 100");
        } else if (e.contains("switchWeapon")) {
            only({"switchWeapon"});
            ev.kind = Event::Kind::SwitchWeapon;
            if (!needBool("switchWeapon")) fail(at + "/switchWeapon", "\"switchWeapon\" must be true (one press of the switch)");
        } else if (e.contains("load")) {
            only({"load"});
            ev.kind = Event::Kind::Load;
            // Only checked to be text here, since parsing has no engine to ask for the build
            // order; checkScenes does the rest.
            ev.target = needText("load");
        } else if (e.contains("axis")) {
            ev.kind = Event::Kind::Axis;
            ev.name = needString("axis", inputs::axisNames(), "axis");
            ev.value = needNumber("value");
        } else if (e.contains("button")) {
            ev.kind = Event::Kind::Button;
            ev.name = needString("button", inputs::buttonNames(), "button");
            ev.down = needBool("down");
        } else if (e.contains("key")) {
            ev.kind = Event::Kind::Key;
            ev.name = needString("key", inputs::keyNames(), "key");
            ev.down = needBool("down");
        } else {
            // With exactly one kind present and the other eight ruled out, "touch" must be there,
            // so it is read without asking contains.
            ev.kind = Event::Kind::Touch;
            if (!e["touch"].is_number_integer() || e["touch"].get<double>() < 0 || e["touch"].get<double>() > 1000)
                fail(at + "/touch", "\"touch\" must be a whole-number finger id from 0 to 1000");
            ev.touch.id = e["touch"].get<int>();
            static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::Began},
                                                                        {"moved", TouchPhase::Moved},
                                                                        {"stationary", TouchPhase::Stationary},
                                                                        {"ended", TouchPhase::Ended},
                                                                        {"canceled", TouchPhase::Canceled}};
            // A missing or non-text phase becomes an empty string, which matches no entry and so
            // gets the same message as a misspelt one.
            const std::string phase = e.contains("phase") && e["phase"].is_string() ? e["phase"].get<std::string>() : "";
            auto p = std::find_if(std::begin(phases), std::end(phases), [&](auto& x) { return phase == x.first; });
            if (p == std::end(phases)) fail(at + "/phase", "\"phase\" must be began, moved, stationary, ended or canceled");
            ev.touch.phase = p->second;
            // Braced values are evaluated from left to right, so a fault in "x" is reported before
            // one in "y".
            ev.touch.position = {needNumber("x"), needNumber("y")};
        }
        script.events_.push_back(ev);
    }
    // Events due in the same frame apply in the file's order.
    return script;
}

// One set of hooks serves every script in the process. Being local to the function, it is built on
// first use, so a game may register its hooks even during static initialisation.
InputScript::GameHooks& InputScript::gameHooks() {
    static GameHooks hooks;
    return hooks;
}

// Gives run-time faults the same form of place as parsing does: a missing target in the fifth
// event reads "/events/4/to", as the index counts from 0.
void InputScript::refuse(const Event& e, const char* field, const std::string& why) const {
    throw LoadError(fmt::format("{}: /events/{}/{}: {}", origin_, e.index, field, why));
}

// Looks only at events still waiting, so it covers the whole script only before the first frame
// has applied any. The first unknown scene throws, with the known names listed.
void InputScript::checkScenes(const std::vector<std::string>& buildOrder) const {
    for (const Event& e : events_) {
        if (e.kind != Event::Kind::Load || std::find(buildOrder.begin(), buildOrder.end(), e.target) != buildOrder.end()) continue;
        std::string list;
        for (const std::string& n : buildOrder) list += (list.empty() ? "" : ", ") + n;
        refuse(e, "load", fmt::format("no scene named \"{}\" in the build order; known: {}", e.target, list));
    }
}

// Axis, button, key, touch and weapon switch events leave the field null and pass. Like
// checkScenes, it sees only events not yet applied, so it belongs before the run.
void InputScript::checkRecordable() const {
    for (const Event& e : events_) {
        const char* field = e.kind == Event::Kind::Send        ? "send"
                            : e.kind == Event::Kind::Pause     ? "pause"
                            : e.kind == Event::Kind::TimeScale ? "timeScale"
                            : e.kind == Event::Kind::Load      ? "load"
                                                               : nullptr;
        if (field) refuse(e, field, "a demo keeps inputs and weapon switches only, so its replay could not repeat this command; record without it");
    }
}

void InputScript::frameBegin() {
    // The flag is set before the check, so a check that throws is not repeated by a later call.
    // Calling checkScenes directly does not set it; the check then simply runs once more here.
    if (!scenesChecked_) {
        // A runner that did not check before the run (the window) still stops before frame 1 plays.
        scenesChecked_ = true;
        checkScenes(engine_->content().buildOrder());
    }
    Input& input = engine_->input();
    const GameClock& clock = engine_->clock();
    // Touches from elsewhere this frame (the window's mouse as a finger) are not the script's:
    // only what it reported itself is still there from the last frame.
    std::vector<Touch> others = input.touches();
    // This has to come before the ageing below. A finger that ended last frame is still in
    // touches_ here; were it dropped first, its old entry in the input layer would pass for
    // another source's and be kept.
    std::erase_if(others, [&](const Touch& t) {
        return std::any_of(touches_.begin(), touches_.end(), [&](const Touch& own) { return own.id == t.id; });
    });
    // A finished touch is reported for one frame only; a new or moved one is stationary next.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Ageing comes before this frame's events, so a phase set by them is reported now and changes
    // only next frame: a finger that began in frame 10, with no further event, is stationary in
    // frame 11.
    for (Touch& t : touches_)
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    bool touched = false;
    for (Event& e : events_) {
        // "At or before" rather than "equal" also catches events whose exact time or frame was
        // stepped over. The small margin absorbs rounding in summed frame times: an event at 0.5
        // applies with the clock at 0.4999999999.
        e.applied = e.byFrame ? e.frame <= clock.frameCount() : e.t <= clock.timePrecise() + 1e-9;
        if (!e.applied) continue;
        switch (e.kind) {
            case Event::Kind::Axis: input.setAxis(e.name, e.value); break;
            case Event::Kind::Button: input.setButton(e.name, e.down); break;
            case Event::Kind::Key: input.setKey(e.name, e.down); break;
            case Event::Kind::Send: {
                Scene& scene = engine_->scene();
                // A name or path wins over a tag, so the tag is tried only when no object was
                // found that way.
                SceneObject* to = scene.find(e.target);
                if (!to) to = scene.findWithTag(Name(e.target));
                if (!to)
                    refuse(e, "to", fmt::format("no object named or tagged \"{}\" in scene \"{}\" at frame {}", e.target, scene.name(),
                                                clock.frameCount()));
                to->sendMessage(e.name, e.arg, Receiver::Required);
                break;
            }
            case Event::Kind::Pause:
                // Calling an empty std::function would throw std::bad_function_call, which says
                // nothing of the script; the test gives the event's place instead.
                if (!gameHooks().setPaused) refuse(e, "pause", "this game has no level pause");
                gameHooks().setPaused(e.down);
                break;
            case Event::Kind::TimeScale: engine_->clock().setTimeScale(e.value); break;
            case Event::Kind::SwitchWeapon:
                if (!gameHooks().switchWeapon) refuse(e, "switchWeapon", "this game has no weapon switch");
                gameHooks().switchWeapon();
                break;
            // The loop goes on after a load, so later events due in this same frame are still
            // applied.
            case Event::Kind::Load: engine_->loadScene(e.target); break;
            case Event::Kind::Touch: {
                touched = true;
                // Each finger id has one entry, so the last event of a frame wins: a "began" and
                // an "ended" for finger 0 due together report only the end.
                auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.touch.id; });
                if (it == touches_.end()) touches_.push_back(e.touch);
                else *it = e.touch;
                break;
            }
        }
    }
    // Erased after the loop, since removing elements inside it would invalidate its iterators.
    // What stays is what remaining() counts.
    std::erase_if(events_, [](const Event& e) { return e.applied; });
    // The size test catches the frame after a last finger ended: touches_ is empty by then, but
    // others is shorter than the input layer's list, which must still be rewritten to remove that
    // finger.
    if (touches_.empty() && !touched && others.size() == input.touches().size()) return;  // nothing of the script's
    // A finger of the script's wins over another of the same number.
    std::erase_if(others, [&](const Touch& t) {
        // The first filter knew only last frame's fingers; this one also covers an id that the
        // script began using this frame, so no id comes from both sources.
        return std::any_of(touches_.begin(), touches_.end(), [&](const Touch& own) { return own.id == t.id; });
    });
    others.insert(others.end(), touches_.begin(), touches_.end());
    input.setTouches(std::move(others));
}

}  // namespace rl
