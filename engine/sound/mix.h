#pragma once
// The mix: how loud each group of sounds sits against the others, read from the content
// folder's mix.json and applied to every play of a clip of the catalogue.
//
//   {"groups": {"footsteps": {"db": -24, "near": 1.5, "sounds": ["walkloop", "runloop"]},
//               "explosions": {"db": 0, "near": 12, "sounds": ["explosion1"]}},
//    "click": "uiclick"}
//
// A group's "db" (from -60 to 0) is its level; "near" (metres, optional) is how close a
// positional play of its sounds must be to be heard at that full level, so a blast across the
// valley still outweighs a footstep at the player's feet. "click" (optional) names the sound
// every retained-interface button plays when pressed. A sound in no group plays at 0 dB. Every
// name must be a clip of sounds.json, and a sound belongs to one group at most. A faulty file
// throws LoadError ("file: /json/pointer: reason"); a folder without mix.json has no mix.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace rl {

struct MixLevel {
    float gain = 1;     // the group's level as a factor
    float near = 0;     // metres; 0: the source's own near distance
    std::string group;  // empty: in no group
};

class MixTable {
public:
    // Reads `file` (mix.json) now, checking its names against `sounds` (the folder's
    // sounds.json); a missing file gives an empty mix. Throws LoadError.
    MixTable(const std::filesystem::path& file, const std::filesystem::path& sounds);

    // The level of a sound: its group's, or 0 dB.
    MixLevel level(std::string_view sound) const;
    // The interface's click sound; empty when the mix names none.
    const std::string& click() const { return click_; }

    // The mix of a content folder (read on first use, then kept). Throws LoadError.
    static const MixTable& forFolder(const std::filesystem::path& dir);

private:
    std::map<std::string, MixLevel, std::less<>> levels_;
    std::string click_;
};

class AudioClip;
// Gives a clip of the catalogue in `soundsFile` (a content folder's sounds.json) its place in
// that folder's mix. Throws LoadError for a faulty mix.json.
void applyMix(AudioClip& clip, const std::filesystem::path& soundsFile);

// dB as a gain factor: 0 dB is 1, -20 dB is 0.1.
float decibelsToGain(float db);

}  // namespace rl
