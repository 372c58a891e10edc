#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::host {

class PluginInstance;
class TestHost;

// Stepped parameters are the ones a host shows as a switch or a list rather than a knob.
enum class ParameterKind { Continuous, Toggle, Enumeration };

// What the module tells a host about one parameter through its interface: the name, the range
// of its control (the values that 0 and 65536 normalised map to), its value in a fresh
// instance, the unit of its display text, and the names of its values when it is an
// enumeration.
struct ParameterInfo {
    int index = 0;
    std::string name;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t defaultValue = 0;
    std::string unit;                    // the display text without its numbers; may be empty
    std::vector<std::string> valueNames; // min, min + 1, ..., max; empty unless an enumeration

    bool InRange(std::int32_t value) const { return value >= min && value <= max; }
    std::int32_t Clamped(std::int32_t value) const {
        return value < min ? min : value > max ? max : value;
    }
    // An enumeration has value names; a toggle is 0..1 without them.
    ParameterKind Kind() const {
        if (!valueNames.empty())
            return ParameterKind::Enumeration;
        return min == 0 && max == 1 ? ParameterKind::Toggle : ParameterKind::Continuous;
    }
    bool Stepped() const { return Kind() != ParameterKind::Continuous; }
    std::string Range() const { return std::to_string(min) + ".." + std::to_string(max); }
    // The value whose name matches, ignoring case.
    std::optional<std::int32_t> ValueNamed(std::string_view text) const;
};

class ParameterCatalog {
public:
    // A parameter counts as an enumeration when its range holds at most this many values and
    // the module shows a different text for each.
    static constexpr std::int32_t kMaxNamedValues = 8;

    // Asks the module; the instance must be fresh, since its values are taken as the defaults.
    // The host has to record hints: the value names and units come from the module's texts.
    ParameterCatalog(const PluginInstance& fresh, TestHost& host);

    const std::vector<ParameterInfo>& All() const { return parameters_; }
    const ParameterInfo& operator[](int index) const {
        return parameters_[static_cast<std::size_t>(index)];
    }
    // By plain name in any case, or by index.
    const ParameterInfo* Find(std::string_view nameOrIndex) const;

private:
    std::vector<ParameterInfo> parameters_;
};

// The display text the module sends the host for a parameter with these flags; empty when it
// sends none. With flags 0 it is the text of the value passed, stored nowhere.
std::string ShownText(const PluginInstance& plug, TestHost& host, int index, std::int32_t value,
                      std::int32_t flags);

// The parameter table of info, state show and --list-params: every parameter's value in the
// instance with its range, default, unit and display text, then the names of enumerations.
void PrintParameters(const ParameterCatalog& catalog, const PluginInstance& plug, TestHost& host,
                     std::ostream& out);

} // namespace varnel::host
