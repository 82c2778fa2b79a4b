#pragma once
// Registering a component class: one declaration per class, in its .cpp file, lists the
// designer fields a scene file may set and the operations reachable by name.
//
//   RL_COMPONENT(LevelLogic,
//                RL_FIELDS(gameOverUI, gamePauseUI, nextLevelUI, gamePlayUI, levelObjective),
//                RL_OPERATIONS(ShowNextLevelUI))
//
// A class that derives from another lists only its own fields and operations and names the
// base whose table it inherits; the base declares its table once, and scene files cannot
// name it (it is not a component of its own):
//
//   RL_COMPONENT_BASE(GunShooter, RL_FIELDS(aimFOV, ...), RL_OPERATIONS(doRetract, ...))
//   RL_COMPONENT(CXshooter, RL_BASE(GunShooter), RL_FIELDS(silencer, ...), RL_OPERATIONS(silencerEquip))
//
// A number field (or a list or vector of numbers) may declare the values a scene file may give
// it; a file with a value outside is refused. Counts and sizes that allocate declare one:
//
//   RL_COMPONENT(Burst, RL_FIELDS(count, duration), RL_RANGE(count, 0, 500), RL_RANGE(duration, 0, 60))
//
// Operations take no argument or one of float, int, bool, std::string (by value or const
// reference); one returning a Sequence is started as a timed sequence of the receiver.
// A list holds at most 64 names; a longer one does not compile.
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/base/errors.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/sequence.h"

namespace rl {

namespace detail {

template <class T>
struct MemberTraits;
template <class C, class M>
struct MemberTraits<M C::*> {
    using Class = C;
    using Type = M;
};

template <class F>
struct OperationTraits;
template <class C, class R, class... A>
struct OperationTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr std::size_t arity = sizeof...(A);
    using First = std::tuple_element_t<0, std::tuple<A..., void>>;
};
template <class R, class... A>
struct OperationTraits<R (*)(A...)> {
    using Class = void;
    using Result = R;
    static constexpr std::size_t arity = sizeof...(A);
    using First = std::tuple_element_t<0, std::tuple<A..., void>>;
};

[[noreturn]] void wrongArgument(const char* wanted, const MessageArg& got);

template <class T>
T convertArg(const MessageArg& arg) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, float>) {
        if (auto* f = std::get_if<float>(&arg)) return *f;
        if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);  // whole numbers arrive as floats
        wrongArgument("a number", arg);
    } else if constexpr (std::is_same_v<U, int>) {
        if (auto* i = std::get_if<int>(&arg)) return *i;
        wrongArgument("a whole number", arg);
    } else if constexpr (std::is_same_v<U, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        wrongArgument("true or false", arg);
    } else if constexpr (std::is_same_v<U, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return *s;
        wrongArgument("a string", arg);
    } else {
        static_assert(sizeof(U) == 0, "operations reached by name take float, int, bool or std::string");
    }
}

void startFromCall(Component& owner, Sequence sequence);

template <auto F>
void callOperation(Component& target, const MessageArg& arg) {
    using Traits = OperationTraits<decltype(F)>;
    auto run = [&]() -> decltype(auto) {
        if constexpr (std::is_void_v<typename Traits::Class>) {
            if constexpr (Traits::arity == 0)
                return F();
            else
                return F(convertArg<typename Traits::First>(arg));
        } else {
            auto& self = static_cast<typename Traits::Class&>(target);
            if constexpr (Traits::arity == 0)
                return (self.*F)();
            else
                return (self.*F)(convertArg<typename Traits::First>(arg));
        }
    };
    if constexpr (std::is_same_v<typename Traits::Result, Sequence>)
        startFromCall(target, run());
    else
        run();
}

template <auto M>
bool checkField(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
    using T = typename MemberTraits<decltype(M)>::Type;
    return FieldCodec<T>::check(v, ctx, why);
}
// "Class.field", kept for the life of the program: references point at it.
template <class C, auto M>
std::string& fieldLabel() {
    static std::string label;
    return label;
}
template <class C, auto M>
void labelField(Component& c) {
    using T = typename MemberTraits<decltype(M)>::Type;
    RefLabel<T>::set(static_cast<C&>(c).*M, fieldLabel<C, M>().c_str());
}
// `C` is the registered class: the member may belong to one of its bases (a component that
// also derives from a plain struct of settings registers the struct's fields as its own).
template <class C, auto M>
void applyField(Component& c, const nlohmann::json& v, FieldContext& ctx) {
    using T = typename MemberTraits<decltype(M)>::Type;
    FieldCodec<T>::apply(static_cast<C&>(c).*M, v, ctx);
    if constexpr (RefLabel<T>::has) labelField<C, M>(c);  // a list's entries are new
}

template <class C, auto M>
void writeField(const Component& c, nlohmann::json& out) {
    using T = typename MemberTraits<decltype(M)>::Type;
    writeValue<T>(static_cast<const C&>(c).*M, out);
}

// Numbers, and lists and vectors of them, may declare a range.
template <class T> struct Rangeable : std::bool_constant<std::is_same_v<T, int> || std::is_same_v<T, float>> {};
template <> struct Rangeable<Vec2> : std::true_type {};
template <> struct Rangeable<Vec3> : std::true_type {};
template <> struct Rangeable<Vec4> : std::true_type {};
template <class T> struct Rangeable<std::vector<T>> : Rangeable<T> {};
template <class C, auto M>
void remapField(Component& c, const RemapContext& ctx) {
    using T = typename MemberTraits<decltype(M)>::Type;
    if constexpr (requires(T & t) { FieldCodec<T>::remap(t, ctx); }) FieldCodec<T>::remap(static_cast<C&>(c).*M, ctx);
}

}  // namespace detail

template <class C>
class ClassBuilder {
public:
    ClassBuilder(ComponentTable& cls, const char* className) : cls_(cls), className_(className) {}

    // C inherits the fields and operations of B's table.
    template <class B>
    void inherit() {
        static_assert(std::is_base_of_v<B, C> && !std::is_same_v<B, C>, "RL_BASE names a base class of the registered class");
        cls_.base = &typeid(B);
    }

    template <auto M>
    void field(const char* name) {
        using T = typename detail::MemberTraits<decltype(M)>::Type;
        // The description is made when an error needs it: it may name classes registered later.
        FieldInfo f{name, &FieldCodec<T>::expected, {&detail::checkField<M>}, &detail::applyField<C, M>, &detail::remapField<C, M>};
        f.write = &detail::writeField<C, M>;
        if constexpr (detail::RefLabel<T>::has) {
            detail::fieldLabel<C, M>() = std::string(className_) + "." + name;
            f.label = &detail::labelField<C, M>;
        }
        cls_.fields.push_back(std::move(f));
    }
    // The values a scene file may give the field M (listed before, in RL_FIELDS): `min` to
    // `max`, both included; for a list or vector, each entry.
    template <auto M>
    void range(const char* name, double min, double max) {
        using T = typename detail::MemberTraits<decltype(M)>::Type;
        static_assert(detail::Rangeable<T>::value, "RL_RANGE takes a number field, or a list or vector of numbers");
        for (FieldInfo& f : cls_.fields)
            if (f.name == name) {
                f.check.ranged = true;
                f.check.min = min;
                f.check.max = max;
                return;
            }
        throw std::logic_error(std::string(className_) + "." + name + " has a range but is not listed in RL_FIELDS");
    }
    template <auto F>
    void operation(const char* name) {
        cls_.operations.push_back({Name(name), &detail::callOperation<F>});
    }

private:
    ComponentTable& cls_;
    const char* className_;
};

template <class C>
const ComponentClass& registerComponentClass(const char* name, void (*describe)(ClassBuilder<C>&)) {
    static_assert(std::is_base_of_v<Component, C>, "components derive from rl::Component");
    static ComponentClass cls = [&] {
        ComponentClass c;
        c.name = name;
        c.create = [] {
            std::unique_ptr<Component> made(new C());
            for (const FieldInfo& f : classOf<C>().fields)
                if (f.label) f.label(*made);
            return made;
        };
        c.clone = [](const Component& original) { return std::unique_ptr<Component>(new C(static_cast<const C&>(original))); };
        // Only classes with their own frame / late / GUI step join those per-frame lists.
        c.hasFrame = !std::is_same_v<decltype(&C::frame), void (Component::*)()>;
        c.hasLateFrame = !std::is_same_v<decltype(&C::lateFrame), void (Component::*)()>;
        c.hasGui = !std::is_same_v<decltype(&C::gui), void (Component::*)()>;
        ClassBuilder<C> b(c, name);
        describe(b);
        return c;
    }();
    ComponentClass::add(cls, typeid(C));
    return cls;
}

template <class C>
const ComponentTable& registerBaseTable(const char* name, void (*describe)(ClassBuilder<C>&)) {
    static_assert(std::is_base_of_v<Component, C>, "components derive from rl::Component");
    static ComponentTable table = [&] {
        ComponentTable t;
        ClassBuilder<C> b(t, name);
        describe(b);
        return t;
    }();
    ComponentClass::addBase(table, typeid(C));
    return table;
}

}  // namespace rl

#define RL_CAT_(a, b) a##b
#define RL_CAT(a, b) RL_CAT_(a, b)

// Applies M to each of up to 64 arguments.
#define RL_EACH_1(M, a) M(a)
#define RL_EACH_2(M, a, ...) M(a) RL_EACH_1(M, __VA_ARGS__)
#define RL_EACH_3(M, a, ...) M(a) RL_EACH_2(M, __VA_ARGS__)
#define RL_EACH_4(M, a, ...) M(a) RL_EACH_3(M, __VA_ARGS__)
#define RL_EACH_5(M, a, ...) M(a) RL_EACH_4(M, __VA_ARGS__)
#define RL_EACH_6(M, a, ...) M(a) RL_EACH_5(M, __VA_ARGS__)
#define RL_EACH_7(M, a, ...) M(a) RL_EACH_6(M, __VA_ARGS__)
#define RL_EACH_8(M, a, ...) M(a) RL_EACH_7(M, __VA_ARGS__)
#define RL_EACH_9(M, a, ...) M(a) RL_EACH_8(M, __VA_ARGS__)
#define RL_EACH_10(M, a, ...) M(a) RL_EACH_9(M, __VA_ARGS__)
#define RL_EACH_11(M, a, ...) M(a) RL_EACH_10(M, __VA_ARGS__)
#define RL_EACH_12(M, a, ...) M(a) RL_EACH_11(M, __VA_ARGS__)
#define RL_EACH_13(M, a, ...) M(a) RL_EACH_12(M, __VA_ARGS__)
#define RL_EACH_14(M, a, ...) M(a) RL_EACH_13(M, __VA_ARGS__)
#define RL_EACH_15(M, a, ...) M(a) RL_EACH_14(M, __VA_ARGS__)
#define RL_EACH_16(M, a, ...) M(a) RL_EACH_15(M, __VA_ARGS__)
#define RL_EACH_17(M, a, ...) M(a) RL_EACH_16(M, __VA_ARGS__)
#define RL_EACH_18(M, a, ...) M(a) RL_EACH_17(M, __VA_ARGS__)
#define RL_EACH_19(M, a, ...) M(a) RL_EACH_18(M, __VA_ARGS__)
#define RL_EACH_20(M, a, ...) M(a) RL_EACH_19(M, __VA_ARGS__)
#define RL_EACH_21(M, a, ...) M(a) RL_EACH_20(M, __VA_ARGS__)
#define RL_EACH_22(M, a, ...) M(a) RL_EACH_21(M, __VA_ARGS__)
#define RL_EACH_23(M, a, ...) M(a) RL_EACH_22(M, __VA_ARGS__)
#define RL_EACH_24(M, a, ...) M(a) RL_EACH_23(M, __VA_ARGS__)
#define RL_EACH_25(M, a, ...) M(a) RL_EACH_24(M, __VA_ARGS__)
#define RL_EACH_26(M, a, ...) M(a) RL_EACH_25(M, __VA_ARGS__)
#define RL_EACH_27(M, a, ...) M(a) RL_EACH_26(M, __VA_ARGS__)
#define RL_EACH_28(M, a, ...) M(a) RL_EACH_27(M, __VA_ARGS__)
#define RL_EACH_29(M, a, ...) M(a) RL_EACH_28(M, __VA_ARGS__)
#define RL_EACH_30(M, a, ...) M(a) RL_EACH_29(M, __VA_ARGS__)
#define RL_EACH_31(M, a, ...) M(a) RL_EACH_30(M, __VA_ARGS__)
#define RL_EACH_32(M, a, ...) M(a) RL_EACH_31(M, __VA_ARGS__)
#define RL_EACH_33(M, a, ...) M(a) RL_EACH_32(M, __VA_ARGS__)
#define RL_EACH_34(M, a, ...) M(a) RL_EACH_33(M, __VA_ARGS__)
#define RL_EACH_35(M, a, ...) M(a) RL_EACH_34(M, __VA_ARGS__)
#define RL_EACH_36(M, a, ...) M(a) RL_EACH_35(M, __VA_ARGS__)
#define RL_EACH_37(M, a, ...) M(a) RL_EACH_36(M, __VA_ARGS__)
#define RL_EACH_38(M, a, ...) M(a) RL_EACH_37(M, __VA_ARGS__)
#define RL_EACH_39(M, a, ...) M(a) RL_EACH_38(M, __VA_ARGS__)
#define RL_EACH_40(M, a, ...) M(a) RL_EACH_39(M, __VA_ARGS__)
#define RL_EACH_41(M, a, ...) M(a) RL_EACH_40(M, __VA_ARGS__)
#define RL_EACH_42(M, a, ...) M(a) RL_EACH_41(M, __VA_ARGS__)
#define RL_EACH_43(M, a, ...) M(a) RL_EACH_42(M, __VA_ARGS__)
#define RL_EACH_44(M, a, ...) M(a) RL_EACH_43(M, __VA_ARGS__)
#define RL_EACH_45(M, a, ...) M(a) RL_EACH_44(M, __VA_ARGS__)
#define RL_EACH_46(M, a, ...) M(a) RL_EACH_45(M, __VA_ARGS__)
#define RL_EACH_47(M, a, ...) M(a) RL_EACH_46(M, __VA_ARGS__)
#define RL_EACH_48(M, a, ...) M(a) RL_EACH_47(M, __VA_ARGS__)
#define RL_EACH_49(M, a, ...) M(a) RL_EACH_48(M, __VA_ARGS__)
#define RL_EACH_50(M, a, ...) M(a) RL_EACH_49(M, __VA_ARGS__)
#define RL_EACH_51(M, a, ...) M(a) RL_EACH_50(M, __VA_ARGS__)
#define RL_EACH_52(M, a, ...) M(a) RL_EACH_51(M, __VA_ARGS__)
#define RL_EACH_53(M, a, ...) M(a) RL_EACH_52(M, __VA_ARGS__)
#define RL_EACH_54(M, a, ...) M(a) RL_EACH_53(M, __VA_ARGS__)
#define RL_EACH_55(M, a, ...) M(a) RL_EACH_54(M, __VA_ARGS__)
#define RL_EACH_56(M, a, ...) M(a) RL_EACH_55(M, __VA_ARGS__)
#define RL_EACH_57(M, a, ...) M(a) RL_EACH_56(M, __VA_ARGS__)
#define RL_EACH_58(M, a, ...) M(a) RL_EACH_57(M, __VA_ARGS__)
#define RL_EACH_59(M, a, ...) M(a) RL_EACH_58(M, __VA_ARGS__)
#define RL_EACH_60(M, a, ...) M(a) RL_EACH_59(M, __VA_ARGS__)
#define RL_EACH_61(M, a, ...) M(a) RL_EACH_60(M, __VA_ARGS__)
#define RL_EACH_62(M, a, ...) M(a) RL_EACH_61(M, __VA_ARGS__)
#define RL_EACH_63(M, a, ...) M(a) RL_EACH_62(M, __VA_ARGS__)
#define RL_EACH_64(M, a, ...) M(a) RL_EACH_63(M, __VA_ARGS__)
#define RL_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, \
    _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, \
    _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, _65, \
    _66, _67, _68, _69, _70, _71, _72, _73, _74, _75, _76, _77, _78, _79, _80, _81, _82, _83, _84, _85, _86, _87, \
    _88, _89, _90, _91, _92, _93, _94, _95, _96, _97, _98, _99, _100, _101, _102, _103, _104, _105, _106, _107, _108, \
    _109, _110, _111, _112, _113, _114, _115, _116, _117, _118, _119, _120, _121, _122, _123, _124, _125, _126, _127, \
    _128, N, ...) \
    N
#define RL_TOO_MANY_8_ TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY, TOO_MANY,
#define RL_TOO_MANY_64_ \
    RL_TOO_MANY_8_ RL_TOO_MANY_8_ RL_TOO_MANY_8_ RL_TOO_MANY_8_ RL_TOO_MANY_8_ RL_TOO_MANY_8_ RL_TOO_MANY_8_ RL_TOO_MANY_8_
// The indirection expands RL_TOO_MANY_64_ into its commas before RL_COUNT_ splits its arguments.
#define RL_COUNT_I(...) RL_COUNT_(__VA_ARGS__)
#define RL_COUNT(...)                                                                                                          \
    RL_COUNT_I(__VA_ARGS__, RL_TOO_MANY_64_ 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, \
              39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,  \
              11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define RL_EACH(M, ...) RL_CAT(RL_EACH_, RL_COUNT(__VA_ARGS__))(M, __VA_ARGS__)
// Past the 64 names RL_EACH can count, the count reads TOO_MANY (up to 128 names; beyond that
// the list still fails to compile, with a less helpful message).
#define RL_EACH_TOO_MANY(M, ...) [] { static_assert(false, "a registration list holds at most 64 names"); }(),

// Each list is one expression, so that the lists can stand side by side, comma-separated.
#define RL_FIELD_(m) b.template field<&Self::m>(#m),
#define RL_OPERATION_(m) b.template operation<&Self::m>(#m),
#define RL_FIELDS(...) (RL_EACH(RL_FIELD_, __VA_ARGS__) void())
#define RL_OPERATIONS(...) (RL_EACH(RL_OPERATION_, __VA_ARGS__) void())
// RL_RANGE(field, min, max): stands after RL_FIELDS, one per ranged field.
#define RL_RANGE(m, min, max) (b.template range<&Self::m>(#m, (min), (max)), void())

// RL_BASE(Base): the class inherits Base's table (declared with RL_COMPONENT_BASE, or Base's own
// RL_COMPONENT); stands beside RL_FIELDS and RL_OPERATIONS.
#define RL_BASE(Base) (b.template inherit<Base>(), void())

// Registers Class under its own name. The remaining arguments are RL_FIELDS(...) and/or
// RL_OPERATIONS(...), or nothing.
#define RL_COMPONENT(Class, ...)                                                       \
    [[maybe_unused]] static const ::rl::ComponentClass& RL_CAT(rlRegistered_, Class) = \
        ::rl::registerComponentClass<Class>(#Class, [](::rl::ClassBuilder<Class>& b) { \
            using Self = Class;                                                        \
            (void)sizeof(Self);                                                        \
            (void)b;                                                                   \
            __VA_ARGS__;                                                               \
        });

// Declares the table of a base class that derived classes inherit with RL_BASE; scene files
// cannot name the base itself.
#define RL_COMPONENT_BASE(Class, ...)                                                   \
    [[maybe_unused]] static const ::rl::ComponentTable& RL_CAT(rlBaseTable_, Class) = \
        ::rl::registerBaseTable<Class>(#Class, [](::rl::ClassBuilder<Class>& b) {     \
            using Self = Class;                                                        \
            (void)sizeof(Self);                                                        \
            (void)b;                                                                   \
            __VA_ARGS__;                                                               \
        });
