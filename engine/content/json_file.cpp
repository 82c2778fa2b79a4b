#include "engine/content/json_file.h"

#include <fstream>
#include <sstream>

namespace rl::jsonfile {

nlohmann::json parse(const std::string& text, const std::filesystem::path& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix; keep line and column.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw LoadError(fmt::format("{}: {}", file.string(), what));
    }
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json read(const std::filesystem::path& file) { return parse(readText(file), file); }

std::string typeName(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "true/false";
    if (v.is_number_integer() || v.is_number_unsigned()) return "a whole number";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "a list";
    return "an object";
}

std::string shortName(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path().lexically_normal();
    if (dir.filename().empty()) dir = dir.parent_path();
    return dir.filename().empty() ? file.filename().string() : (dir.filename() / file.filename()).string();
}

std::string folderKey(const std::filesystem::path& dir) {
    // Different spellings of one folder share one entry.
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(dir, ec);
    if (ec) key = std::filesystem::absolute(dir, ec).lexically_normal();
    return key.string();
}

const nlohmann::json& catalogueSection(const nlohmann::json& doc, const Place& top, const char* what, const char* section) {
    if (!doc.is_object()) top.fail(fmt::format("a {} catalogue must be a JSON object", what));
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != section) (top / it.key()).fail(fmt::format("unknown key \"{}\"", it.key()));
    const auto found = doc.find(section);
    if (found == doc.end()) top.fail(fmt::format("a {} catalogue needs a \"{}\" object", what, section));
    if (!found->is_object())
        (top / section).fail(fmt::format("\"{0}\" must be an object of {0} by name, got {1}", section, typeName(*found)));
    return *found;
}

Place Place::operator/(std::string_view key) const {
    std::string escaped;
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return {file, pointer + "/" + escaped};
}

}  // namespace rl::jsonfile
