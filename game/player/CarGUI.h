#pragma once
// The dashboard of a drivable car: its speed in mph, gear, revs and throttle as a block of
// text, written every frame into the legacy GUI text element on this object.
#include <span>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "kits/vehicles/car_readout.h"

// The car controller is an abstract readout: the loader names it in its own words.
template <> struct rl::FieldCodec<rl::Ref<vehicles::CarReadout>> {
    static std::string expected() { return "the path of an object with a car controller, or null"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why);
    static void apply(Ref<vehicles::CarReadout>& f, const nlohmann::json& v, FieldContext& ctx);
    static void remap(Ref<vehicles::CarReadout>& f, const RemapContext& ctx);
};

// One argument of a dashboard format: a whole number, or a float as the car gives it.
struct DashboardValue {
    double value = 0;
    bool whole = false;
};

// Formats the subset of composite formats a dashboard uses: literal text, "{{" and "}}" for
// braces, "{n:0}" (rounded to a whole number) and "{n:0%}" (times 100, rounded, then "%").
// Halves round away from zero, on a float's first 7 significant digits; nothing rounds to
// "-0". Any other item (another format, no format, an index with no value, an unclosed brace)
// is copied as written and, when `unsupported` is given, the first such item is put there.
std::string formatDashboard(std::string_view format, std::span<const DashboardValue> values,
                            std::string* unsupported = nullptr);

class CarGUI : public rl::Component {
public:
    rl::Ref<vehicles::CarReadout> car;
    std::string display = "{0:0} mph \nGear: {1:0}/{2:0}\nRevs {3:0%}\nThrottle: {4:0%}\n";
    static constexpr float MphtoMps = 2.237f;  // units per second to miles per hour

    void frame() override;

private:
    bool warned_ = false;  // about an item of `display` the dashboard cannot format
};
