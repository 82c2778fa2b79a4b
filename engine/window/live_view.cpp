/*
 * Draws two panes over the running game: the scene tree with the selected object, and the run's
 * frame times, level values and trace. Each draw() rebuilds them from the live scene; the
 * selection, typed text, faults and pane rectangles are what carry over between frames. Edits are
 * not applied to objects here: a box or checkbox hands its proposal to edits_, a system that
 * join() adds to the engine, and gets back a fault text, empty when accepted. Until join() has
 * run, each proposal is answered with "no engine".
 */
#include "engine/window/live_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl {
namespace {

using json = nlohmann::json;

const ImVec4 kInactive{0.55f, 0.55f, 0.55f, 1.0f};
const ImVec4 kFault{1.0f, 0.45f, 0.4f, 1.0f};
const ImVec4 kHeading{0.95f, 0.8f, 0.45f, 1.0f};

// The game's numbers are floats: shown as the shortest decimal of the float, not of a double.
template <class J>
J floatsShort(J v) {
    // A float 0.1 widened to double would print as 0.10000000149011612, so it is narrowed back
    // first. Lists and objects recurse below; whole numbers and strings pass through unchanged.
    if (v.is_number_float()) return J(shortest(static_cast<float>(v.template get<double>())));
    if (v.is_structured())
        for (auto& e : v) e = floatsShort(std::move(e));
    return v;
}

// A value as one line: numbers short, lists and objects compact.
std::string oneLine(const json& v) {
    // The replace handler swaps bytes that are not valid UTF-8 for a marker, where the default one
    // would throw in the middle of drawing.
    std::string text = floatsShort(v).dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 400) text = text.substr(0, 400) + "...";
    return text;
}

// What goes in a text box: strings bare (a name or a path is typed without quotes).
std::string editText(const json& v) { return v.is_string() ? v.get<std::string>() : oneLine(v); }

bool containsFolded(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// A trace line to read at a glance: "frame 120  2.00 s  hit  shooter=... target=...".
std::string traceText(const std::string& line) {
    // Parsing without exceptions gives a discarded value for a broken line, which is not an
    // object, so that line is shown raw. The ordered type keeps the fields in the order they were
    // written.
    const nlohmann::ordered_json l = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!l.is_object()) return line;
    std::string out = fmt::format("{:>6} {:>7.2f}  {}", l.value("frame", std::int64_t{0}), l.value("time", 0.0),
                                  l.value("kind", std::string()));
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it.key() == "frame" || it.key() == "time" || it.key() == "kind") continue;
        const std::string v =
            it->is_string() ? it->get<std::string>() : floatsShort(*it).dump(-1, ' ', false, json::error_handler_t::replace);
        out += fmt::format("  {}={}", it.key(), v);
    }
    return out;
}

}  // namespace

Inspector::Inspector(InspectorValues values) : values_(std::move(values)) {}

Inspector::~Inspector() {
    leave();
    if (ownTrace_) Trace::stop();
}

void Inspector::join(Engine& engine) {
    // Joining the same engine again does nothing, so edits still waiting in edits_ survive
    // repeated calls.
    if (engine_ == &engine) return;
    leave();
    engine_ = &engine;
    edits_.emplace(engine.content());
    // edits_ is new for each engine, so a standing refusal has to be handed on again.
    if (!refusal_.empty()) edits_->refuseChanges(refusal_);
    engine.addSystem(*edits_);
}

void Inspector::leave() {
    // The engine may already be gone, so its address is compared with the current one before
    // engine_ is followed. Removal must come before reset(), which destroys the system that was
    // added.
    if (engine_ && edits_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(*edits_);
    engine_ = nullptr;
    edits_.reset();
}

void Inspector::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // A trace already running is left alone: ownTrace_ stays false then, and hiding the panes
    // stops only a trace started here.
    if (shown && !Trace::active()) {
        ownTrace_ = Trace::start(kAllTraceKinds, std::nullopt);
    } else if (!shown && ownTrace_) {
        Trace::stop();
        ownTrace_ = false;
    }
}

bool Inspector::capturesKeyboard() const { return shown_ && ImGui::GetIO().WantCaptureKeyboard; }
bool Inspector::capturesMouse(float x, float y) const {
    if (!shown_) return false;
    if (ImGui::GetIO().WantCaptureMouse) return true;
    // The rectangles are those of the last draw(). Left and top edges count as inside, right and
    // bottom do not: a pane at x 8 and 320 wide takes 8 up to, but not including, 328.
    for (const auto& [px, py, width, height] : panes_)
        if (x >= px && x < px + width && y >= py && y < py + height) return true;
    return false;
}


void Inspector::select(SceneObject* object, bool reveal) {
    // Selecting the same object again keeps half-typed text and shown faults; a real change drops
    // them all, the time scale's included.
    if (object == selected_.get()) return;
    selected_ = object;
    reveal_ = reveal && object != nullptr;
    buffers_.clear();
    faults_.clear();
}

void Inspector::draw(Scene& scene, float wallSeconds) {
    // Recorded even while hidden, so the graph already has a history when the panes open. The
    // count stops at kFrames, after which each new time overwrites the oldest.
    frameMs_[frameNext_] = wallSeconds * 1000.0f;
    frameNext_ = (frameNext_ + 1) % kFrames;
    frameCount_ = std::min(frameCount_ + 1, kFrames);
    panes_.clear();
    if (!shown_) return;
    // Tried again on each shown frame until some object answers, so the wish may name one that
    // does not exist yet. wish_ is kept, so it applies again whenever nothing is selected. The
    // first match in the walk wins.
    if (!selected_ && !wish_.empty()) {
        SceneObject* found = nullptr;
        scene.forEachObject([&](SceneObject& o) {
            if (!found && answersTo(o, wish_)) found = &o;
        });
        if (found) select(found, true);
    }
    drawScenePane(scene);
    drawRunPane(scene);
}

// buffers_ and faults_ are keyed by ImGui's ID, which hashes in the pushed IDs, so the same label
// under two components has separate text. While the box is active its buffer is left alone.
// `propose` returns the fault to show, or an empty string, which showFault takes as accepted and
// forgets.
void Inspector::editBox(const char* label, const json& current, const std::function<std::string(const std::string&)>& propose) {
    const ImGuiID id = ImGui::GetID(label);
    auto [it, made] = buffers_.try_emplace(id, editText(current));
    ImGui::SetNextItemWidth(-FLT_MIN);
    // A click selects the whole value, so typing replaces it.
    if (ImGui::InputText(label, &it->second, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll))
        faults_[id] = propose(it->second);
    // Not being typed in: it follows the game's value.
    if (!ImGui::IsItemActive()) it->second = editText(current);
    showFault(id);
}

// `value` is a copy: a click flips only that, and the caller passes the game's state in again on
// the next draw. The fault is stored but not drawn, because callers first put more on the same row
// and then call showFault themselves.
void Inspector::flagBox(const char* label, bool value, const std::function<std::string(bool)>& propose) {
    const ImGuiID id = ImGui::GetID(label);
    if (ImGui::Checkbox(label, &value)) faults_[id] = propose(value);
}

void Inspector::showFault(unsigned id) {
    auto f = faults_.find(id);
    if (f == faults_.end()) return;
    if (f->second.empty()) {
        faults_.erase(f);
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, kFault);
    ImGui::TextWrapped("%s", f->second.c_str());
    ImGui::PopStyleColor();
}

// ---------------------------------------------------------------------------------------------
// The scene: its tree, and the selected object.

bool Inspector::beginPane(const char* name, float x, float width) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({x, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({width, io.DisplaySize.y - 16}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    const bool open = ImGui::Begin(name);
    // Folded or not, the pane takes the pointer over it.
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    panes_.push_back({at.x, at.y, size.x, size.y});
    // ImGui wants End after every Begin, folded or not. So on false the pane has been ended
    // already, and only on true must the caller end it.
    if (!open) ImGui::End();
    return open;
}

void Inspector::drawScenePane(Scene& scene) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!beginPane("Scene", 8, std::max(320.0f, io.DisplaySize.x * 0.32f))) return;
    ImGui::Text("%s  (%zu objects)", scene.name().c_str(), scene.objectCount());
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##find", "find by name or path", &filter_);

    // The tree above, the selected object below.
    const float treeHeight = ImGui::GetContentRegionAvail().y * (selected_ ? 0.35f : 1.0f);
    if (ImGui::BeginChild("tree", {0, treeHeight}, true)) {
        if (filter_.empty()) {
            for (SceneObject* root : scene.roots())
                if (root && !root->pendingRemoval()) drawTree(*root);
        } else {
            drawFiltered(scene);
        }
    }
    ImGui::EndChild();

    if (SceneObject* object = selected_.get()) {
        if (ImGui::BeginChild("selected", {0, 0}, true)) drawSelected(*object);
        ImGui::EndChild();
    }
    ImGui::End();
}

void Inspector::drawTree(SceneObject& object) {
    ImGuiTreeNodeFlags flags =
        ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_SpanAvailWidth;
    // A childless row pushes no tree level, so the TreePop below must run only for rows with
    // children; the two tests have to agree.
    if (object.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    SceneObject* selected = selected_.get();
    if (&object == selected) flags |= ImGuiTreeNodeFlags_Selected;
    // Opens each ancestor of the selection so that the recursion reaches its row; the request is
    // dropped once that row has been drawn and scrolled to. A selection made through the filter
    // leaves it waiting until the whole tree is shown again.
    if (reveal_ && selected && selected != &object && selected->isChildOf(object)) ImGui::SetNextItemOpen(true);
    const bool inactive = !object.activeInHierarchy();
    if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, kInactive);
    const bool open = ImGui::TreeNodeEx(&object, flags, "%s%s", object.name().c_str(), object.activeSelf() ? "" : "  (off)");
    if (inactive) ImGui::PopStyleColor();
    if (reveal_ && &object == selected) {
        ImGui::SetScrollHereY(0.3f);
        reveal_ = false;
    }
    // A click on the arrow folds the row without selecting it. No reveal is asked for, as the
    // clicked row is already in view.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) select(&object, false);
    if (open && !object.children().empty()) {
        for (SceneObject* child : object.children())
            if (child && !child->pendingRemoval()) drawTree(*child);
        ImGui::TreePop();
    }
}

void Inspector::drawFiltered(Scene& scene) {
    std::vector<std::pair<SceneObject*, std::string>> matches;
    scene.forEachObject([&](SceneObject& o) {
        std::string path = objectPath(o);
        if (containsFolded(path, filter_)) matches.emplace_back(&o, std::move(path));
    });
    // The matches are gathered in full first because the clipper needs their number to work out
    // which rows are in view; only those are drawn.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(matches.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            auto& [o, path] = matches[static_cast<std::size_t>(i)];
            const bool inactive = !o->activeInHierarchy();
            if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, kInactive);
            // Objects with equal paths would otherwise have the same ID, and ImGui would take
            // their rows for one item.
            ImGui::PushID(o);
            if (ImGui::Selectable(path.c_str(), o == selected_.get())) select(o, true);
            ImGui::PopID();
            if (inactive) ImGui::PopStyleColor();
        }
    }
}

void Inspector::drawSelected(SceneObject& object) {
    ImGui::PushID(&object);
    ImGui::TextColored(kHeading, "%s", objectPath(object).c_str());
    flagBox("active", object.activeSelf(),
            [&](bool on) { return edits_ ? edits_->setActive(object, on) : std::string("no engine"); });
    if (!object.activeInHierarchy() && object.activeSelf()) {
        ImGui::SameLine();
        ImGui::TextColored(kInactive, "(a parent is off)");
    }
    // Waits until after the "a parent is off" note, which shares the checkbox's row. The ID
    // matches the one flagBox stored under only while the same IDs are pushed.
    showFault(ImGui::GetID("active"));
    ImGui::Text("tag %s   layer %d", object.tag().str().c_str(), object.layer());

    // The local pose, as a scene file gives it.
    struct PoseRow {
        const char* label;
        PoseField field;
        Vec3 value;
    };
    const PoseRow rows[] = {{"position", PoseField::Position, object.localPosition()},
                            {"rotation", PoseField::Rotation, object.localEulerAngles()},
                            {"scale", PoseField::Scale, object.localScale()}};
    for (const PoseRow& row : rows) {
        ImGui::TextUnformatted(row.label);
        ImGui::SameLine(90);
        // The ## prefix hides the label, which is already drawn on the left, yet still gives each
        // box its own ID.
        editBox(fmt::format("##{}", row.label).c_str(), shortest(row.value), [&](const std::string& text) {
            return edits_ ? edits_->setPose(object, row.field, text) : std::string("no engine");
        });
    }

    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i) drawComponent(*components[i], static_cast<int>(i));
    ImGui::PopID();
}

void Inspector::drawComponent(Component& component, int index) {
    // The index keeps two components of one class from sharing IDs, and with them their typed text
    // and faults.
    ImGui::PushID(index);
    const bool enabled = component.enabled();
    flagBox("##enabled", enabled, [&](bool on) { return edits_ ? edits_->setEnabled(component, on) : std::string("no engine"); });
    ImGui::SameLine();
    if (!enabled) ImGui::PushStyleColor(ImGuiCol_Text, kInactive);
    const bool open = ImGui::CollapsingHeader(component.className().c_str(), ImGuiTreeNodeFlags_DefaultOpen);
    if (!enabled) ImGui::PopStyleColor();
    showFault(ImGui::GetID("##enabled"));
    if (open) {
        // A describe that follows a reference gone stale says so and spoils nothing else.
        json fields, state = json::object();
        std::string fault;
        try {
            // Whatever was written before a throw is still drawn: if describeState fails, the
            // fields stay editable.
            component.describeFields(fields);
            component.describeState(state);
        } catch (const std::exception& e) {
            fault = e.what();
        }
        if (!fault.empty()) ImGui::TextColored(kFault, "%s", fault.c_str());
        const float labelWidth = std::min(170.0f, ImGui::GetContentRegionAvail().x * 0.42f);
        for (auto& [name, value] : fields.items()) {
            ImGui::TextUnformatted(name.c_str());
            ImGui::SameLine(labelWidth);
            // The lambda captures this plain copy because a structured binding cannot be captured
            // before C++20.
            const std::string field = name;
            editBox(fmt::format("##{}", name).c_str(), value, [&](const std::string& text) {
                return edits_ ? edits_->setField(component, field, text) : std::string("no engine");
            });
        }
        if (state.is_object() && !state.empty()) {
            for (auto& [name, value] : state.items())
                ImGui::TextColored(kInactive, "%s  %s", name.c_str(), oneLine(value).c_str());
        }
    }
    ImGui::PopID();
}

// ---------------------------------------------------------------------------------------------
// The run: frame times, the level's values, the trace.

void Inspector::drawRunPane(Scene& scene) {
    const ImGuiIO& io = ImGui::GetIO();
    // On a display 1920 wide this is 576, so the pane starts at 1336 and leaves an 8 pixel margin
    // on the right.
    const float width = std::max(300.0f, io.DisplaySize.x * 0.3f);
    if (!beginPane("Run", io.DisplaySize.x - width - 8, width)) return;
    if (engine_) {
        const GameClock& clock = engine_->clock();
        ImGui::Text("frame %lld   game time %.2f s", static_cast<long long>(clock.frameCount()), clock.timePrecise());
        // 0 holds the game where it is; the game itself sets it too (a pause, a mission's end).
        ImGui::TextUnformatted("time scale");
        ImGui::SameLine(90);
        editBox("##timescale", shortest(clock.timeScale()),
                [&](const std::string& text) { return edits_ ? edits_->setTimeScale(text) : std::string("no engine"); });
    }
    if (!refusal_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kInactive);
        ImGui::TextWrapped("read only: %s", refusal_.c_str());
        ImGui::PopStyleColor();
    }
    if (edits_ && edits_->pending() > 0) ImGui::TextColored(kHeading, "%zu change(s) for the next frame", edits_->pending());
    if (edits_)
        for (const std::string& fault : edits_->lastFaults()) ImGui::TextColored(kFault, "%s", fault.c_str());

    // Frame times on the wall clock, oldest on the left.
    std::array<float, kFrames> ordered{};
    float worst = 0, sum = 0;
    for (std::size_t i = 0; i < frameCount_; ++i) {
        // Once the ring is full, frameNext_ is also the oldest slot. Before that, with 3 frames
        // in, (3 + kFrames - 3 + 0) % kFrames is 0, the first one written. Adding kFrames before
        // subtracting keeps the sum from going below zero.
        const float ms = frameMs_[(frameNext_ + kFrames - frameCount_ + i) % kFrames];
        ordered[i] = ms;
        worst = std::max(worst, ms);
        sum += ms;
    }
    const float average = frameCount_ ? sum / static_cast<float>(frameCount_) : 0.0f;
    const std::string caption = fmt::format("{:.1f} ms average, {:.1f} worst", average, worst);
    // The top of the scale does not drop below 34 ms, so steady 16 ms frames draw as a low line
    // instead of filling the graph; a worst of 50 raises it to 55.
    ImGui::PlotLines("##frames", ordered.data(), static_cast<int>(frameCount_), 0, caption.c_str(), 0.0f,
                     std::max(34.0f, worst * 1.1f), {ImGui::GetContentRegionAvail().x, 70});

    // The callback is optional, and it runs only while this heading is open, so a folded section
    // costs nothing to gather.
    if (values_ && ImGui::CollapsingHeader("Level", ImGuiTreeNodeFlags_DefaultOpen)) {
        const json values = values_(scene);
        if (values.is_object()) {
            for (auto& [section, entries] : values.items()) {
                ImGui::TextColored(kHeading, "%s", section.c_str());
                if (!entries.is_object()) continue;
                for (auto& [name, value] : entries.items()) ImGui::Text("  %s  %s", name.c_str(), oneLine(value).c_str());
            }
        }
    }

    if (ImGui::CollapsingHeader("Trace", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::SetNextItemWidth(-FLT_MIN);
        ImGui::InputTextWithHint("##tracefilter", "only lines containing", &traceFilter_);
        if (ImGui::BeginChild("trace", {0, 0}, true, ImGuiWindowFlags_HorizontalScrollbar)) {
            const std::vector<std::string> lines = Trace::recent();
            if (lines.empty()) ImGui::TextColored(kInactive, Trace::active() ? "nothing yet" : "the trace is off");
            // Each line is made readable once; the ring keeps at most a few hundred.
            std::unordered_map<std::string, std::string> shown;
            shown.reserve(lines.size());
            // Newest first: what just happened is at the top.
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                auto known = traceShown_.find(*it);
                std::string text = known != traceShown_.end() ? std::move(known->second) : traceText(*it);
                if (containsFolded(text, traceFilter_)) ImGui::TextUnformatted(text.c_str());
                shown.emplace(*it, std::move(text));
            }
            // The new map holds only lines still in the ring, so the cache does not grow with the
            // length of the run.
            traceShown_ = std::move(shown);
        }
        ImGui::EndChild();
    }
    ImGui::End();
}

}  // namespace rl
