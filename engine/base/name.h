#pragma once
// Interned strings for names, tags and operation names: equal texts share one entry, so a
// comparison is one pointer compare and a Name is cheap to copy and hash. Interning is
// thread-safe; reading the text of a Name needs no lock.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rl {

class Name {
public:
    Name();  // the empty name
    Name(std::string_view text);  // NOLINT(google-explicit-constructor): names are written as literals
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}

    const std::string& str() const { return *text_; }
    const char* c_str() const { return text_->c_str(); }
    bool empty() const { return text_->empty(); }

    friend bool operator==(Name a, Name b) { return a.text_ == b.text_; }
    friend bool operator!=(Name a, Name b) { return a.text_ != b.text_; }

    std::size_t hash() const { return std::hash<const void*>{}(text_); }

private:
    const std::string* text_;
};

}  // namespace rl

template <> struct std::hash<rl::Name> {
    std::size_t operator()(rl::Name n) const noexcept { return n.hash(); }
};
