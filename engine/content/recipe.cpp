/*
 * Reads a JSON recipe setting by setting, with defaults, range checks and faults that name the
 * offending key. recipeKind settles which kind of recipe it is; a RecipeSettings then serves the
 * values through typed getters, which share take to look up a key and record it as known. done
 * comes last and refuses keys that were never recorded. The checks count on fail not returning,
 * since the code after them uses the value as valid.
 */
#include "engine/content/recipe.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace rl {

using json = nlohmann::json;

std::string recipeTypeName(const json& v) {
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_boolean()) return "true or false";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "null";
}

// Two names a and b give "a", "b" with the quotes; an empty list gives an empty string.
std::string quotedList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

// An empty `fallback` makes "kind" compulsory; otherwise a recipe without the key takes the
// fallback.
std::string recipeKind(const json& recipe, const std::string& fallback, const std::vector<std::string>& kinds, const char* what) {
    if (!recipe.is_object()) RecipeSettings::fail({}, fmt::format("a recipe must be an object, got {}", recipeTypeName(recipe)));
    std::string kind = fallback;
    if (auto it = recipe.find("kind"); it != recipe.end()) {
        if (!it->is_string())
            RecipeSettings::fail({"kind"}, fmt::format("expected the name of a kind of {}, got {}", what, recipeTypeName(*it)));
        kind = it->get<std::string>();
    } else if (fallback.empty()) {
        RecipeSettings::fail({}, fmt::format("a recipe needs a \"kind\" (the kinds are {})", quotedList(kinds)));
    }
    // The fallback passes through this check too, so it must itself be one of `kinds`.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        RecipeSettings::fail({"kind"}, fmt::format("unknown recipe \"{}\" (the kinds are {})", kind, quotedList(kinds)));
    return kind;
}

// The `shared` keys count as known from the start, so done accepts them even if no getter here
// reads them.
RecipeSettings::RecipeSettings(const json& recipe, std::string kind, std::initializer_list<const char*> shared)
    : recipe_(recipe), kind_(std::move(kind)) {
    known_.insert(known_.end(), shared.begin(), shared.end());
}

// Records the key before looking it up, so done can also list settings the recipe left out. Null
// means the key is absent; an explicit JSON null is returned as a value and then fails the
// getter's type check.
const json* RecipeSettings::take(const char* key) {
    known_.emplace_back(key);
    auto it = recipe_.find(key);
    return it == recipe_.end() ? nullptr : &*it;
}

// Both bounds are allowed. The fallback is returned unchecked, so it may lie outside them, for
// instance to mark a setting as not given.
double RecipeSettings::number(const char* key, double fallback, double lo, double hi) {
    const json* v = take(key);
    if (!v) return fallback;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo || v->get<double>() > hi)
        fail({key}, fmt::format("expected a number from {} to {}, got {}", lo, hi, v->is_number() ? v->dump() : recipeTypeName(*v)));
    return v->get<double>();
}

int RecipeSettings::whole(const char* key, int fallback, int lo, int hi) {
    const json* v = take(key);
    if (!v) return fallback;
    // A number written as 3.0 is a float to the library and is refused. Comparing as long long
    // matters: 5000000000 is turned down here instead of being cut to fit an int.
    if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi)
        fail({key}, fmt::format("expected a whole number from {} to {}, got {}", lo, hi, v->is_number() ? v->dump() : recipeTypeName(*v)));
    return v->get<int>();
}

bool RecipeSettings::flag(const char* key, bool fallback) {
    const json* v = take(key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail({key}, fmt::format("expected true or false, got {}", recipeTypeName(*v)));
    return v->get<bool>();
}

// The match is exact, and the fallback need not be among `options`.
std::string RecipeSettings::choice(const char* key, const char* fallback, std::initializer_list<const char*> options) {
    const json* v = take(key);
    if (!v) return fallback;
    std::vector<std::string> names(options.begin(), options.end());
    if (!v->is_string() || std::find(names.begin(), names.end(), v->get<std::string>()) == names.end())
        fail({key}, fmt::format("expected one of {}, got {}", quotedList(names), v->is_string() ? v->dump() : recipeTypeName(*v)));
    return v->get<std::string>();
}

// The count limits are inclusive and apply only to a list in the recipe; the fallback is returned
// whatever its length or values.
std::vector<double> RecipeSettings::numbers(const char* key, std::vector<double> fallback, std::size_t minCount, std::size_t maxCount,
                                            double lo, double hi, bool hiExclusive) {
    const json* v = take(key);
    if (!v) return fallback;
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount)
        fail({key}, fmt::format("expected a list of {} to {} numbers, got {}", minCount, maxCount,
                                v->is_array() ? fmt::format("{} entries", v->size()) : recipeTypeName(*v)));
    std::vector<double> out;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& e = (*v)[i];
        // With `hiExclusive` the top value itself is out: for 0 to 360, 359.9 passes and 360
        // fails.
        const bool inRange = e.is_number() && std::isfinite(e.get<double>()) && e.get<double>() >= lo &&
                             (hiExclusive ? e.get<double>() < hi : e.get<double>() <= hi);
        // The place includes the entry's index, counted from 0, so a bad third number is reported
        // under "2".
        if (!inRange)
            fail({key, std::to_string(i)}, fmt::format("expected a number from {} to {}{}, got {}", lo, hiExclusive ? "below " : "", hi,
                                                       e.is_number() ? e.dump() : recipeTypeName(e)));
        out.push_back(e.get<double>());
    }
    return out;
}

// Call it after every getter for this kind has run, including those whose result goes unused: a
// key whose getter was skipped or comes later is reported as unknown.
void RecipeSettings::done() const {
    for (auto it = recipe_.begin(); it != recipe_.end(); ++it)
        if (std::find(known_.begin(), known_.end(), it.key()) == known_.end())
            fail({it.key()}, fmt::format("unknown key \"{}\" in a \"{}\" recipe (it takes {})", it.key(), kind_, quotedList(known_)));
}

}  // namespace rl
