#pragma once
// What the game's own scenes and prefabs name: the values of one field of one component type,
// across every file under content/scenes and content/prefabs.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rl::test {

inline void collectNamed(const nlohmann::json& v, std::string_view type, const std::string& field, std::set<std::string>& out) {
    if (v.is_object()) {
        const auto t = v.find("type");
        if (t != v.end() && t->is_string() && t->get_ref<const std::string&>() == type) {
            const auto f = v.find(field);
            if (f != v.end() && f->is_string()) out.insert(f->get<std::string>());
        }
        for (const auto& [key, child] : v.items()) collectNamed(child, type, field, out);
    } else if (v.is_array()) {
        for (const nlohmann::json& child : v) collectNamed(child, type, field, out);
    }
}

inline std::set<std::string> namedInContent(std::string_view type, const std::string& field) {
    const std::filesystem::path content = RIDGELINE_CONTENT_DIR;
    std::set<std::string> out;
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& entry : std::filesystem::directory_iterator(content / folder))
            if (entry.path().extension() == ".json") collectNamed(nlohmann::json::parse(std::ifstream(entry.path())), type, field, out);
    return out;
}

}  // namespace rl::test
