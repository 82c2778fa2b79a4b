#pragma once
// How designer fields are read from scene files. Each field type has a codec that checks a
// JSON value before anything is created (so a bad file loads nothing), applies it to a new
// component, and after spawning points references into the copied tree at their copies.
//
// Values: bool; int (whole numbers within int's range); float (any number within float's
// range); string; Vec2/Vec3/Vec4 as
// arrays of numbers; Quat as Euler degrees [x, y, z]; lists as arrays; object references as a
// path of names ("Canvas/GameOver"; "." is the root of the prefab being read) or null;
// component references as the path of the object that carries it; prefabs by name.
//
// A codec may also write a value back the way a scene file gives it (`write`): what the
// report's watches and an inspector show. A codec without one is written by writeValue: a
// clip or other shared asset with a name by that name, a name type by its name, else null.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace rl {

struct BlueprintNode;
class Content;
class Prefab;
using PrefabRef = std::shared_ptr<const Prefab>;

class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The node a path names, or nullptr with `why` filled.
    virtual const BlueprintNode* resolve(std::string_view path, std::string& why) const = 0;
    // Whether the node carries a component for which `isA` holds.
    virtual bool carries(const BlueprintNode& node, bool (*isA)(const Component&)) const = 0;
    virtual PrefabRef prefab(std::string_view name, std::string& why) const = 0;
    // The content folder the file is read from (asset catalogues).
    virtual Content& content() const = 0;
    // While applying: the object made for a node.
    virtual SceneObject* objectFor(const BlueprintNode& node) const = 0;
};

class RemapContext {
public:
    virtual ~RemapContext() = default;
    // The copy of `original` when it lies inside the copied tree; otherwise `original`.
    virtual SceneObject* map(SceneObject* original) const = 0;
};

template <class T> struct FieldCodec;  // specialised per supported type

// "Canvas/GameOver": the names from the top of the scene down to `o`.
std::string objectPath(const SceneObject& o);
// A float as its shortest decimal (shortestDecimal); JSON has no infinities, so those are null.
inline nlohmann::json shortest(float f) {
    if (!std::isfinite(f)) return nullptr;
    return shortestDecimal(f);
}
inline nlohmann::json shortest(Vec3 v) { return nlohmann::json::array({shortest(v.x), shortest(v.y), shortest(v.z)}); }
// A field's value as a scene file gives it (see the top of this file).
template <class T> void writeValue(const T& value, nlohmann::json& out);

namespace detail {
inline bool isNumber(const nlohmann::json& v) { return v.is_number(); }
// A fraction is not whole; a number too large for any integer type still is (it is refused
// as out of range, not as a fraction). No cast: converting 1e30 to an integer is undefined.
inline bool isWhole(const nlohmann::json& v) {
    if (v.is_number_integer()) return true;
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::trunc(d) == d;
}
// What a float field can hold: beyond it a value would read as infinity.
inline bool fitsFloat(const nlohmann::json& v, std::string& why) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) return true;
    why = v.dump() + " is out of range for a number field";
    return false;
}
inline bool numberArray(const nlohmann::json& v, std::size_t n, std::string& why) {
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        std::string inner;
        if (!fitsFloat(v[i], inner)) {
            why = fmt::format("entry {}: {}", i, inner);
            return false;
        }
    }
    return true;
}

// Tells reference fields (one, or a list of them) their name.
template <class T> struct RefLabel {
    static constexpr bool has = false;
    static void set(T&, const char*) {}
};
template <class T> struct RefLabel<Ref<T>> {
    static constexpr bool has = true;
    static void set(Ref<T>& r, const char* label) { r.setLabel(label); }
};
template <class T> struct RefLabel<std::vector<Ref<T>>> {
    static constexpr bool has = true;
    static void set(std::vector<Ref<T>>& list, const char* label) {
        for (auto& r : list) r.setLabel(label);
    }
};
}  // namespace detail

template <> struct FieldCodec<bool> {
    static std::string expected() { return "true or false"; }
    static bool check(const nlohmann::json& v, FieldContext&, std::string&) { return v.is_boolean(); }
    static void apply(bool& f, const nlohmann::json& v, FieldContext&) { f = v.get<bool>(); }
    static void write(bool f, nlohmann::json& out) { out = f; }
};

template <> struct FieldCodec<int> {
    static std::string expected() { return "a whole number"; }
    static bool check(const nlohmann::json& v, FieldContext&, std::string& why) {
        if (!detail::isWhole(v)) return false;
        const double d = v.get<double>();
        if (d < -2147483648.0 || d > 2147483647.0) {
            why = v.dump() + " is out of range for a whole-number field";
            return false;
        }
        return true;
    }
    // Checked first: the value lies within int's range, so the cast is exact.
    static void apply(int& f, const nlohmann::json& v, FieldContext&) { f = static_cast<int>(v.get<double>()); }
    static void write(int f, nlohmann::json& out) { out = f; }
};

template <> struct FieldCodec<float> {
    static std::string expected() { return "a number"; }
    static bool check(const nlohmann::json& v, FieldContext&, std::string& why) { return v.is_number() && detail::fitsFloat(v, why); }
    static void apply(float& f, const nlohmann::json& v, FieldContext&) { f = v.get<float>(); }
    static void write(float f, nlohmann::json& out) { out = shortest(f); }
};

template <> struct FieldCodec<std::string> {
    static std::string expected() { return "a string"; }
    static bool check(const nlohmann::json& v, FieldContext&, std::string&) { return v.is_string(); }
    static void apply(std::string& f, const nlohmann::json& v, FieldContext&) { f = v.get<std::string>(); }
    static void write(const std::string& f, nlohmann::json& out) { out = f; }
};

template <> struct FieldCodec<Name> {
    static std::string expected() { return "a string"; }
    static bool check(const nlohmann::json& v, FieldContext&, std::string&) { return v.is_string(); }
    static void apply(Name& f, const nlohmann::json& v, FieldContext&) { f = Name(v.get<std::string>()); }
    static void write(const Name& f, nlohmann::json& out) { out = f.str(); }
};

template <int N, class V> struct VectorCodec {
    static std::string expected() { return fmt::format("a list of {} numbers", N); }
    static bool check(const nlohmann::json& v, FieldContext&, std::string& why) { return detail::numberArray(v, N, why); }
    static void apply(V& f, const nlohmann::json& v, FieldContext&) {
        for (int i = 0; i < N; ++i) f[i] = v[static_cast<std::size_t>(i)].get<float>();
    }
    static void write(const V& f, nlohmann::json& out) {
        out = nlohmann::json::array();
        for (int i = 0; i < N; ++i) out.push_back(shortest(f[i]));
    }
};
template <> struct FieldCodec<Vec2> : VectorCodec<2, Vec2> {};
template <> struct FieldCodec<Vec3> : VectorCodec<3, Vec3> {};
template <> struct FieldCodec<Vec4> : VectorCodec<4, Vec4> {};

template <> struct FieldCodec<Quat> {
    static std::string expected() { return "Euler angles in degrees [x, y, z]"; }
    static bool check(const nlohmann::json& v, FieldContext&, std::string& why) { return detail::numberArray(v, 3, why); }
    static void apply(Quat& f, const nlohmann::json& v, FieldContext&) {
        f = fromEuler(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
    }
    static void write(const Quat& f, nlohmann::json& out) {
        out = shortest(toEuler(f));
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static std::string expected() { return "a list, each entry " + FieldCodec<T>::expected(); }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        if (!v.is_array()) return false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string inner;
            if (!FieldCodec<T>::check(v[i], ctx, inner)) {
                why = fmt::format("entry {}: {}", i, inner.empty() ? "expected " + FieldCodec<T>::expected() : inner);
                return false;
            }
        }
        return true;
    }
    static void apply(std::vector<T>& f, const nlohmann::json& v, FieldContext& ctx) {
        f.assign(v.size(), T{});
        for (std::size_t i = 0; i < v.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldCodec<bool>::apply(b, v[i], ctx);
                f[i] = b;
            } else {
                FieldCodec<T>::apply(f[i], v[i], ctx);
            }
        }
    }
    static void remap(std::vector<T>& f, const RemapContext& ctx) {
        if constexpr (requires(T& t) { FieldCodec<T>::remap(t, ctx); })
            for (auto& e : f) FieldCodec<T>::remap(e, ctx);
    }
    static void write(const std::vector<T>& f, nlohmann::json& out) {
        out = nlohmann::json::array();
        for (const auto& e : f) {
            nlohmann::json one;
            if constexpr (std::is_same_v<T, bool>) writeValue<bool>(static_cast<bool>(e), one);
            else writeValue<T>(e, one);
            out.push_back(std::move(one));
        }
    }
};

template <> struct FieldCodec<ObjectRef> {
    static std::string expected() { return "the path of an object, or null"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        return ctx.resolve(v.get<std::string>(), why) != nullptr;
    }
    static void apply(ObjectRef& f, const nlohmann::json& v, FieldContext& ctx) {
        std::string why;
        const BlueprintNode* node = v.is_null() ? nullptr : ctx.resolve(v.get<std::string>(), why);
        f = node ? ctx.objectFor(*node) : nullptr;
    }
    static void remap(ObjectRef& f, const RemapContext& ctx) { f = ctx.map(f.get()); }
    static void write(const ObjectRef& f, nlohmann::json& out) {
        const SceneObject* o = f.get();
        out = o ? nlohmann::json(objectPath(*o)) : nlohmann::json(nullptr);
    }
};

template <class C> requires std::is_base_of_v<Component, C> struct FieldCodec<Ref<C>> {
    static std::string expected() { return "the path of an object with a " + classOf<C>().name + ", or null"; }
    static bool isA(const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        const BlueprintNode* node = ctx.resolve(v.get<std::string>(), why);
        if (!node) return false;
        if (!ctx.carries(*node, &isA)) {
            why = fmt::format("\"{}\" has no {}", v.get<std::string>(), classOf<C>().name);
            return false;
        }
        return true;
    }
    static void apply(Ref<C>& f, const nlohmann::json& v, FieldContext& ctx) {
        std::string why;
        const BlueprintNode* node = v.is_null() ? nullptr : ctx.resolve(v.get<std::string>(), why);
        SceneObject* o = node ? ctx.objectFor(*node) : nullptr;
        f = o ? o->getComponent<C>() : nullptr;
    }
    static void remap(Ref<C>& f, const RemapContext& ctx) {
        C* c = f.get();
        if (!c) return;
        SceneObject* copy = ctx.map(&c->object());
        if (copy == &c->object()) return;
        // The same place among the copy's components of that kind.
        const auto originals = c->object().template getComponents<C>();
        const auto copies = copy->template getComponents<C>();
        for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i)
            if (originals[i] == c) f = copies[i];
    }
    static void write(const Ref<C>& f, nlohmann::json& out) {
        const C* c = f.get();
        out = c ? nlohmann::json(objectPath(c->object())) : nlohmann::json(nullptr);
    }
};

template <> struct FieldCodec<PrefabRef> {
    static std::string expected() { return "the name of a prefab, or null"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        return ctx.prefab(v.get<std::string>(), why) != nullptr;
    }
    static void apply(PrefabRef& f, const nlohmann::json& v, FieldContext& ctx) {
        std::string why;
        f = v.is_null() ? nullptr : ctx.prefab(v.get<std::string>(), why);
    }
    static void write(const PrefabRef& f, nlohmann::json& out);  // by its name
};

template <class T> void writeValue(const T& value, nlohmann::json& out) {
    if constexpr (requires { FieldCodec<T>::write(value, out); }) {
        FieldCodec<T>::write(value, out);
    } else if constexpr (requires { std::string(value->name); }) {
        // A shared asset (a clip, a prefab): by its name.
        out = value ? nlohmann::json(std::string(value->name)) : nlohmann::json(nullptr);
    } else if constexpr (requires { std::string(value.name); }) {
        out = std::string(value.name);  // a name type (a sprite, a model)
    } else {
        out = nullptr;  // a codec that cannot write its value back
    }
}

}  // namespace rl
