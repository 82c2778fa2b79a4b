/*
 * Turns a car's readout into dashboard text and lets the loader handle a reference to that
 * readout. On a frame, CarGUI packs five values in the order the format string indexes them and
 * hands them to formatDashboard, which copies literal text and sends numeric items to wholeNumber.
 * Rounding works on decimal digits held as text. The codec resolves a path twice: check can give
 * the reason for a refusal, and apply stores the component or clears the reference.
 */
#include "game/player/CarGUI.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/scene_file.h"
#include "engine/interface/gui_text.h"
#include "engine/scene/register.h"
#include "game/core/required.h"

namespace {

// Tests by cast because the readout is abstract: a component of whatever controller type derives
// from it passes.
bool isReadout(const rl::Component& c) { return dynamic_cast<const vehicles::CarReadout*>(&c) != nullptr; }

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
    // Carries from the right: "199" turns its two nines to zeros and ends at "200". With nothing
    // but nines the loop runs out and a leading 1 is added, so "99" becomes "100".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// value × 10^shift rounded to a whole number, halves away from zero. A float is taken at its
// first 7 significant digits, as the composite format reads one, so 2.5 / 2.237 × 2.237 is
// 2.5 however the last bit fell; the rounding then works on those decimal digits.
std::string wholeNumber(const DashboardValue& v, int shift) {
    if (std::isnan(v.value)) return "NaN";
    if (std::isinf(v.value)) return v.value < 0 ? "-Infinity" : "Infinity";
    std::string digits;
    int exponent = 0;  // |value| = d0.d1d2... × 10^exponent
    if (v.whole) {
        digits = std::to_string(std::llabs(static_cast<long long>(v.value)));
        exponent = static_cast<int>(digits.size()) - 1;
    } else {
        std::array<char, 32> buf{};
        std::snprintf(buf.data(), buf.size(), "%.6e", std::fabs(v.value));
        // The printed form is one digit, the point, six digits, then "e" and the exponent: 0.875
        // prints as 8.750000e-01 and gives the digits 8750000 and the exponent -1.
        digits = std::string(1, buf[0]) + std::string(buf.data() + 2, 6);
        exponent = std::atoi(buf.data() + 9);
    }
    // Multiplying by a power of ten just moves the point. For 0.875 as a percentage the exponent
    // goes from -1 to 1, the whole part is "87", the next digit is 5, and the result is "88".
    exponent += shift;
    std::string whole;
    for (int i = 0; i <= exponent; ++i) whole += i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    const int next = exponent + 1;  // the first digit after the point
    // 0.5 has an empty whole part and its 5 at index 0, so it rounds up to "1". For 0.05 the index
    // is -1, meaning a zero follows the point, and it stays "0".
    if (next >= 0 && next < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(next)] >= '5') {
        if (whole.empty()) whole = "0";
        increment(whole);
    }
    while (whole.size() > 1 && whole.front() == '0') whole.erase(whole.begin());
    if (whole.empty() || whole == "0") return "0";
    return (v.value < 0 ? "-" : "") + whole;
}

}  // namespace

bool rl::FieldCodec<rl::Ref<vehicles::CarReadout>>::check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
    if (v.is_null()) return true;
    if (!v.is_string()) return false;
    const BlueprintNode* node = ctx.resolve(v.get<std::string>(), why);
    if (!node) return false;
    if (!ctx.carries(*node, &isReadout)) {
        why = fmt::format("\"{}\" has no car controller", v.get<std::string>());
        return false;
    }
    return true;
}

void rl::FieldCodec<rl::Ref<vehicles::CarReadout>>::apply(Ref<vehicles::CarReadout>& f, const nlohmann::json& v,
                                                         FieldContext& ctx) {
    std::string why;
    const BlueprintNode* node = v.is_null() ? nullptr : ctx.resolve(v.get<std::string>(), why);
    SceneObject* o = node ? ctx.objectFor(*node) : nullptr;
    f = o ? o->getComponent<vehicles::CarReadout>() : nullptr;
}

void rl::FieldCodec<rl::Ref<vehicles::CarReadout>>::remap(Ref<vehicles::CarReadout>& f, const RemapContext& ctx) {
    vehicles::CarReadout* c = f.get();
    if (!c) return;
    // When the map gives the same object back, the reference stays as it is; otherwise it moves to
    // the readout on the copy.
    SceneObject* copy = ctx.map(&c->object());
    if (copy != &c->object()) f = copy->getComponent<vehicles::CarReadout>();
}

std::string formatDashboard(std::string_view format, std::span<const DashboardValue> values, std::string* unsupported) {
    std::string out;
    auto refuse = [&](std::string_view item) {
        out += item;
        if (unsupported && unsupported->empty()) *unsupported = std::string(item);
    };
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            refuse(format.substr(i));
            break;
        }
        const std::string_view item = format.substr(i, close + 1 - i);
        const std::string_view inside = item.substr(1, item.size() - 2);
        i = close + 1;
        const std::size_t colon = inside.find(':');
        const std::string_view index = inside.substr(0, colon);
        const std::string_view pattern = colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
        std::size_t n = 0;
        // At most three digits keep the index small. The loop also computes n from characters that
        // are not digits, but the test below looks at the flag first, so such an n is not used.
        bool number = !index.empty() && index.size() < 4;
        for (const char d : index) {
            number = number && d >= '0' && d <= '9';
            n = n * 10 + static_cast<std::size_t>(d - '0');
        }
        if (!number || n >= values.size() || (pattern != "0" && pattern != "0%")) {
            refuse(item);
            continue;
        }
        if (pattern == "0") out += wholeNumber(values[n], 0);
        else out += wholeNumber(values[n], 2) + "%";
    }
    return out;
}

void CarGUI::frame() {
    const vehicles::CarReadout& readout = *car;  // an unset car ends the step with one line
    rl::GuiText& text = requiredComponent<rl::GuiText>(object(), "GuiText");
    const std::array<DashboardValue, 5> values{{
        {readout.CurrentSpeed() * MphtoMps, false},
        {static_cast<double>(readout.CurrentGear() + 1), true},
        {static_cast<double>(readout.NoOfGears()), true},
        {readout.Revs(), false},
        {readout.AccelInput(), false},
    }};
    std::string unsupported;
    text.text = formatDashboard(display, values, &unsupported);
    // Warns once per component, since the same item would otherwise be reported again on the next
    // frame.
    if (!unsupported.empty() && !warned_) {
        warned_ = true;
        rl::Log::warn("\"{}\" CarGUI: the dashboard cannot format \"{}\" of its display; it is shown as written",
                      object().name(), unsupported);
    }
}

RL_COMPONENT(CarGUI, RL_FIELDS(car, display))
