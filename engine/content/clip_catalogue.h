#pragma once
// The clip catalogue: the animation clips a content folder offers, by name, read from its
// clips.json.
//
//   {"clips": {"Walk": {"length": 1.0, "wrap": "loop",
//                       "tracks": [{"path": "LegL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]]]},
//                                  {"path": "Body", "position": [[0, [0, 1, 0]], [1, [0, 1.05, 0]]]}]}}}
//
// A clip has "length" (seconds, above 0; required), "wrap" ("once", the default, or "loop") and
// "tracks" (a list; may be empty). A track names a transform by "path" below the animated
// object ("Body/LegL"; "" is the object itself) and has "position" keys ([time, [x, y, z]]),
// "rotation" keys ([time, [x, y, z]] in Euler degrees), or both. Key times lie in
// [0, length] and rise strictly; a path appears once per clip. Any other key is a fault.
// A folder without clips.json has no clips. A name with a slash is a clip of a model's file
// instead: "soldier/walk" (once) or "soldier/walk/loop" (see engine/render/model.h).
//
// The game's soldier clips pose a rig whose parts are direct children of the soldier:
// "Body" (0, 1, 0), "Head" (0, 1.6, 0), "ArmL" (-0.25, 1.45, 0), "ArmR" (0.25, 1.45, 0),
// "LegL" (-0.12, 0.9, 0), "LegR" (0.12, 0.9, 0), "Rifle" (0.2, 1.3, 0.35); the position keys
// move parts about those places. "TurretIdle" sweeps a turret's "Head" from side to side.
//
// Each folder's catalogue is read once, on first use, and then kept for the life of the
// process (engine/content/catalogue.h); clips are shared and never change, so any thread (the scene
// loader's too) may use them. A faulty file throws LoadError ("file: /json/pointer: reason")
// on every use and is never kept.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/catalogue.h"
#include "engine/scene/fields.h"

namespace rl {

class AnimationClip;  // engine/animation/clip_animation.h
using AnimationClipRef = std::shared_ptr<const AnimationClip>;
class Content;

struct ClipEntry {
    std::string name;
    AnimationClipRef clip;
};

class ClipCatalogue : public Catalogue<ClipCatalogue, ClipEntry> {
public:
    static constexpr CatalogueKind kKind{.fileName = "clips.json", .section = "clips", .noun = "clip", .entryNoun = "clip"};

    // Reads `file` now; a missing file gives an empty catalogue. Throws LoadError.
    explicit ClipCatalogue(std::filesystem::path file);

    // The clip of that name, or null.
    AnimationClipRef find(std::string_view name) const;
    // As find, with `why` filled when there is none: no clip "x" in content/clips.json.
    AnimationClipRef find(std::string_view name, std::string& why) const;
    // Every clip name, sorted.
    using Catalogue::names;
    using Catalogue::size;
};

// The clip catalogue of the content folder.
const ClipCatalogue& clipCatalogue(const Content& content);
// The clip of that name in the content folder's catalogue, or null with `why` filled.
AnimationClipRef findAnimationClip(const Content& content, std::string_view name, std::string& why);

// Designer fields holding an animation clip are given by the clip's name in scene files (or
// null); lists of clips go through the list codec.
template <> struct FieldCodec<AnimationClipRef> {
    static std::string expected() { return "the name of a clip, or null"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        return findAnimationClip(ctx.content(), v.get_ref<const std::string&>(), why) != nullptr;
    }
    static void apply(AnimationClipRef& f, const nlohmann::json& v, FieldContext& ctx) {
        std::string why;
        f = v.is_null() ? nullptr : findAnimationClip(ctx.content(), v.get_ref<const std::string&>(), why);
    }
};

}  // namespace rl
