#include "engine/base/name.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace rl {
namespace {

struct Table {
    std::mutex mutex;
    // Keys view the stored strings, which never move (each lives in its own allocation).
    std::unordered_map<std::string_view, std::unique_ptr<std::string>> entries;
};

Table& table() {
    static Table t;
    return t;
}

const std::string* intern(std::string_view text) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(text);
    if (it != t.entries.end()) return it->second.get();
    auto stored = std::make_unique<std::string>(text);
    const std::string* p = stored.get();
    t.entries.emplace(std::string_view(*p), std::move(stored));
    return p;
}

}  // namespace

Name::Name() {
    static const std::string* empty = intern("");
    text_ = empty;
}

Name::Name(std::string_view text) : text_(intern(text)) {}

}  // namespace rl
