#pragma once
// The live inspector (F1, or --inspector at start): the scene tree with its active flags, the
// selected object's pose and components with their designer fields and state, editable while
// the game runs (changes go through LiveEdits, engine/scene/live_edit.h: checked as the loader
// checks a file, applied at the start of the next frame), the level's values, the last trace
// lines and a graph of frame times. Drawn with Dear ImGui inside the window's GUI frame; while
// hidden it draws nothing and takes no input.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/live_edit.h"
#include "engine/scene/ref.h"

namespace rl {

class Scene;
class SceneObject;
class Component;

// The game's values to show beside the scene (the level hub's counts and flags): a JSON object
// of sections, each an object of values.
using InspectorValues = std::function<nlohmann::json(const Scene&)>;

class Inspector {
public:
    explicit Inspector(InspectorValues values);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Takes part in `engine`'s frames (the edits are applied at the start of a frame).
    void join(Engine& engine);
    void leave();

    bool shown() const { return shown_; }
    // Showing it starts recording the trace in memory when no trace runs, for its trace pane.
    void setShown(bool shown);
    void toggle() { setShown(!shown_); }

    // The object to select whenever nothing is (at start, and after a scene load): a path
    // from the top, the end of one ("Player/Camera"), or a tag.
    void preferSelecting(std::string what) { wish_ = std::move(what); }
    // Changes are refused with `why` (a session being recorded); the panes still show everything.
    void refuseChanges(std::string why) {
        refusal_ = std::move(why);
        if (edits_) edits_->refuseChanges(refusal_);
    }

    // Inside the GUI frame, after the game's own interface. `wallSeconds`: the time since the
    // last drawn frame on the wall clock.
    void draw(Scene& scene, float wallSeconds);

    // Whether the inspector is using the keyboard (a field being typed in) or the mouse (the
    // pointer, at (x, y) in window units, over a pane, or a drag it began): that input is not
    // the game's. Never while hidden.
    bool capturesKeyboard() const;
    bool capturesMouse(float x, float y) const;

private:
    void drawScenePane(Scene& scene);
    void drawTree(SceneObject& object);
    void drawFiltered(Scene& scene);
    void drawSelected(SceneObject& object);
    void drawComponent(Component& component, int index);
    void drawRunPane(Scene& scene);
    // A text box showing `current` (refreshed each frame unless being typed in) that proposes
    // its text on Enter through `propose`, which answers with a fault or empty.
    void editBox(const char* label, const nlohmann::json& current, const std::function<std::string(const std::string&)>& propose);
    // `reveal`: open the tree down to it and scroll it into view (chosen elsewhere than in the tree).
    void select(SceneObject* object, bool reveal);
    // A flag's checkbox: proposes the change when clicked, its refusal shown below it.
    void flagBox(const char* label, bool value, const std::function<std::string(bool)>& propose);
    void showFault(unsigned id);

    InspectorValues values_;
    Engine* engine_ = nullptr;
    std::optional<LiveEdits> edits_;
    bool shown_ = false;
    bool ownTrace_ = false;  // the trace was started for the trace pane

    Ref<SceneObject> selected_;
    std::string wish_;
    std::string refusal_;
    bool reveal_ = false;  // open the tree down to a newly selected object
    std::string filter_;
    std::string traceFilter_;
    std::unordered_map<unsigned, std::string> buffers_;  // by the text box's id
    std::unordered_map<unsigned, std::string> faults_;
    // Trace lines as shown, by the line written.
    std::unordered_map<std::string, std::string> traceShown_;

    // Begins a pane of the full height at `x` (its first place and width) and notes its rectangle
    // for capturesMouse; false when it is folded (then already ended).
    bool beginPane(const char* name, float x, float width);
    std::vector<std::array<float, 4>> panes_;  // x, y, width, height, as last drawn

    static constexpr std::size_t kFrames = 240;
    std::array<float, kFrames> frameMs_{};
    std::size_t frameNext_ = 0, frameCount_ = 0;
};

}  // namespace rl
