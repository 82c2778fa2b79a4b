#pragma once
// What the content recipes share (synthesised sounds, painted sprites): a small JSON object
// whose "kind" picks a maker and whose other keys are that kind's settings, each with a
// default. An unknown kind or key, or a setting of the wrong type or out of its range, is a
// RecipeError naming the place within the recipe, so a catalogue can report
// "file: /pointer/to/the/key: reason".
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

class RecipeError : public std::runtime_error {
public:
    // `path`: the keys (and list positions) from the recipe down to the faulty value; empty
    // for the recipe itself.
    RecipeError(std::vector<std::string> path, const std::string& reason) : std::runtime_error(reason), path_(std::move(path)) {}
    const std::vector<std::string>& path() const { return path_; }

private:
    std::vector<std::string> path_;
};

// "a number", "a list", ... for error lines.
std::string recipeTypeName(const nlohmann::json& v);
// "a", "b", "c" (each quoted).
std::string quotedList(const std::vector<std::string>& names);

// The recipe's "kind" (or `fallback` when it names none; with no fallback it must name one), checked against `kinds`; `what`
// names the things made, for the error line ("sound", "sprite"). Throws RecipeError, also
// when the recipe is not an object.
std::string recipeKind(const nlohmann::json& recipe, const std::string& fallback, const std::vector<std::string>& kinds,
                       const char* what);

// Reads a kind's settings with their defaults; every key a kind does not ask for is a fault
// (checked by done(), before anything is made).
class RecipeSettings {
public:
    // `shared`: the keys every kind takes besides "kind" (read or not).
    RecipeSettings(const nlohmann::json& recipe, std::string kind, std::initializer_list<const char*> shared = {});

    double number(const char* key, double fallback, double lo, double hi);
    int whole(const char* key, int fallback, int lo, int hi);
    bool flag(const char* key, bool fallback);
    std::string choice(const char* key, const char* fallback, std::initializer_list<const char*> options);
    // A list of numbers, each within [lo, hi] (or [lo, hi) when `hiExclusive`).
    std::vector<double> numbers(const char* key, std::vector<double> fallback, std::size_t minCount, std::size_t maxCount, double lo,
                                double hi, bool hiExclusive = false);

    void done() const;

    [[noreturn]] static void fail(std::vector<std::string> path, const std::string& reason) { throw RecipeError(std::move(path), reason); }

private:
    const nlohmann::json* take(const char* key);

    const nlohmann::json& recipe_;
    std::string kind_;
    std::vector<std::string> known_{"kind"};
};

}  // namespace rl
