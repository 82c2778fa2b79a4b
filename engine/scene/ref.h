#pragma once
// Handles that know when their target is gone. Every scene object and component is
// Referable: it owns a slot in a process-wide table, and removing it bumps the slot's
// generation, so a Ref taken earlier reads as empty from then on. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/base/errors.h"

namespace rl {

struct Handle {
    std::uint32_t slot = 0;  // slot 0 is never used: a default Handle is empty
    std::uint32_t generation = 0;
    friend bool operator==(Handle, Handle) = default;
};

class Referable;
namespace detail {
struct RefSlot {
    Referable* target = nullptr;
    std::uint32_t generation = 0;
};
inline std::vector<RefSlot> refSlots(1);  // slot 0 stays empty
inline std::vector<std::uint32_t> refFreeSlots;
}  // namespace detail

class Referable {
public:
    Referable();
    virtual ~Referable();
    // A copy is a new thing with its own identity.
    Referable(const Referable&) : Referable() {}
    Referable& operator=(const Referable&) { return *this; }

    Handle handle() const { return handle_; }

    // The live target of `h`, or nullptr when it was never set or has been removed.
    static Referable* resolve(Handle h) {
        if (h.slot >= detail::refSlots.size()) return nullptr;
        const detail::RefSlot& s = detail::refSlots[h.slot];
        return s.generation == h.generation ? s.target : nullptr;
    }

private:
    Handle handle_;
};

// Throws MissingReference: "Enemy.target: an unset reference was followed".
[[noreturn]] void throwMissing(const char* label, bool wasSet);

// A reference to a scene object or component. get() is nullptr when unset or gone;
// -> and * throw MissingReference instead, which ends the current step of the caller.
// A designer field's reference carries the field's name ("Enemy.target") for that line: a
// copy takes it along, while assigning a target to a reference keeps the reference's own.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* target) : handle_(target ? static_cast<const Referable*>(target)->handle() : Handle{}) {}  // NOLINT
    Ref(T& target) : Ref(&target) {}  // NOLINT
    Ref(const Ref& other) = default;
    Ref& operator=(const Ref& other) {
        handle_ = other.handle_;
        return *this;
    }

    template <class U> requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {  // NOLINT
        label_ = other.label();
    }

    T* get() const { return static_cast<T*>(Referable::resolve(handle_)); }
    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }
    explicit operator bool() const { return get() != nullptr; }

    // Whether it was set to something, alive or not (tells "never set" from "gone").
    bool wasSet() const { return handle_.slot != 0; }
    void reset() { handle_ = {}; }

    // The designer field this reference is, "Class.field", or nullptr.
    const char* label() const { return label_; }
    void setLabel(const char* label) { label_ = label; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    T& require() const {
        T* p = get();
        if (!p) throwMissing(label_, wasSet());
        return *p;
    }

private:
    Handle handle_;
    const char* label_ = nullptr;
};

}  // namespace rl
