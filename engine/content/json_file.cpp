#include "engine/content/json_file.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace rl::jsonfile {
namespace {

// Follows a parse as the JSON pointer of the value being read, so that a fault the library
// reports without a place (a number too large, a bad escape) gets one.
class PointerTracker final : public nlohmann::json_sax<nlohmann::json> {
public:
    ParseStop stop;

    std::string pointer() const {
        std::string out;
        for (const Level& l : levels_) {
            if (l.array) out += "/" + std::to_string(l.index);
            else if (l.hasKey) out += "/" + escapeKey(l.key);
        }
        return out;
    }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        levels_.push_back({false, 0, {}, false});
        return true;
    }
    bool key(string_t& k) override {
        levels_.back().key = k;
        levels_.back().hasKey = true;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        levels_.push_back({true, 0, {}, false});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) override {
        stop = {true, pointer(), position, e.id, libraryReason(e)};
        return false;
    }

private:
    struct Level {
        bool array;
        std::size_t index;
        std::string key;
        bool hasKey;
    };
    std::vector<Level> levels_;

    // A value is complete: the list holding it moves on to its next entry.
    bool value() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
        return true;
    }
    bool close() {
        levels_.pop_back();
        return value();
    }
};

}  // namespace

std::string libraryReason(const nlohmann::json::exception& e) {
    // Drop the "[json.exception.parse_error.101] " prefix; keep the rest (line and column).
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    return what;
}

std::string escapeKey(std::string_view key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return escaped;
}

ParseStop findParseStop(const std::string& text) {
    PointerTracker tracker;
    try {
        (void)nlohmann::json::sax_parse(text, &tracker);
    } catch (const nlohmann::json::exception&) {
        // sax_parse reports through parse_error; should it throw instead, the place is unknown.
        return {};
    }
    return tracker.stop;
}

std::string parseFault(const std::string& text, std::string_view origin, const nlohmann::json::exception& e) {
    // A syntax error's place is its line and column, which the library gives.
    if (dynamic_cast<const nlohmann::json::parse_error*>(&e)) return fmt::format("{}: {}", origin, libraryReason(e));
    // Only a faulty file pays for the second parse, which finds the place.
    ParseStop stop = findParseStop(text);
    std::string pointer = stop.failed ? stop.pointer : std::string();
    std::string reason = stop.failed ? stop.reason : libraryReason(e);
    return fmt::format("{}: {}: {}", origin, pointer.empty() ? "/" : pointer, reason);
}

nlohmann::json parse(const std::string& text, const std::filesystem::path& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number beyond the library's range (out_of_range, not a
        // parse_error): either way one line with the file and the place.
        throw LoadError(parseFault(text, file.string(), e));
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

Place Place::operator/(std::string_view key) const { return {file, pointer + "/" + escapeKey(key)}; }

}  // namespace rl::jsonfile
