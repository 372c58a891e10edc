/*
 * Builds a table of a plug-in's parameters by questioning a live instance, then looks entries up
 * and prints them. The constructor takes names, control bounds and defaults from the instance, and
 * asks ShownText for display texts, from which it derives either value names or a unit. Those
 * texts arrive as hints recorded by the TestHost, so the host passed in must be the one the
 * instance was created with. ShownText empties the host's records around each question, so hints
 * recorded earlier are lost when a catalogue is built or printed.
 */
#include "ParameterCatalog.h"

#include "ParameterNames.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iomanip>
#include <set>
#include <sstream>

namespace varnel::host {

namespace {

// The four-iterator form of std::equal also compares lengths, so a prefix such as "Lo" does not
// match "Low".
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, and a plain char above 127 may
        // be negative, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsNumberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+';
}

// "32757.6 steps" -> "steps", "50.0% dry / 50.0% wet" -> "% dry / % wet".
std::string WithoutNumbers(const std::string& text) {
    std::string words;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A sign counts only directly before a digit: "-12.5 dB" loses its minus with the number,
        // while the dash in "dry - wet" stays.
        const bool startsNumber = std::isdigit(static_cast<unsigned char>(text[i])) ||
                                  ((text[i] == '-' || text[i] == '+') && i + 1 < text.size() &&
                                   std::isdigit(static_cast<unsigned char>(text[i + 1])));
        if (!startsNumber) {
            words.push_back(text[i]);
            continue;
        }
        // This leaves i on the number's last character, and the loop's own increment then steps
        // past it.
        while (i + 1 < text.size() && IsNumberChar(text[i + 1]))
            ++i;
    }
    // Splitting on white space and joining with single spaces closes the gaps that numbers leave:
    // "Gain 3 dB" becomes "Gain  dB", then "Gain dB".
    std::istringstream split(words);
    std::string unit;
    for (std::string word; split >> word;)
        unit += (unit.empty() ? "" : " ") + word;
    return unit;
}

} // namespace

// Names are stored in value order from min, so with min 1 and names "A", "B" the text "b" gives 2.
// Without names the result is none.
std::optional<std::int32_t> ParameterInfo::ValueNamed(std::string_view text) const {
    for (std::size_t i = 0; i < valueNames.size(); ++i) {
        if (EqualIgnoringCase(valueNames[i], text))
            return min + static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

std::string ShownText(const PluginInstance& plug, TestHost& host, int index, std::int32_t value,
                      std::int32_t flags) {
    // Clearing first means that a module which sends no text yields an empty string, not the hint
    // of an earlier call.
    host.ClearRecords();
    plug.Parameter(index, value, flags | VARNEL_PF_SHOW_TEXT);
    const auto hints = host.Hints();
    // The catalogue's own reading is no hint for the host's user.
    host.ClearRecords();
    // If one call sends several hints, the last one counts.
    return hints.empty() ? std::string() : hints.back().text;
}

ParameterCatalog::ParameterCatalog(const PluginInstance& fresh, TestHost& host) {
    for (int i = 0; i < fresh.Info().NumParams; ++i) {
        ParameterInfo p;
        p.index = i;
        p.name = PlainName(fresh.Name(i));
        // Without pfStore the module only maps a normalised value: the control's bounds,
        // changing nothing.
        p.min = fresh.Parameter(i, 0, VARNEL_PF_NORMALIZED);
        p.max = fresh.Parameter(i, VARNEL_NORMALIZED_MAX, VARNEL_PF_NORMALIZED);
        p.defaultValue = fresh.ReadParameter(i);
        // Counted in 64 bits, because a range over the whole of int32 has 4294967296 values. A max
        // below min gives zero or less and skips the naming.
        const std::int64_t values = std::int64_t{p.max} - p.min + 1;
        if (values > 0 && values <= kMaxNamedValues) {
            // A text that follows the value passed, not the one stored, names that value.
            std::set<std::string> distinct;
            for (std::int64_t k = 0; k < values; ++k) {
                const auto v = static_cast<std::int32_t>(p.min + k);
                p.valueNames.push_back(ShownText(fresh, host, i, v, 0));
                distinct.insert(p.valueNames.back());
            }
            // One repeated or empty text drops the whole list: "Low", "Band", "Low" gives two
            // distinct texts for three values, so the parameter gets a unit instead.
            if (distinct.size() != p.valueNames.size() || distinct.count(""))
                p.valueNames.clear();
        }
        // VARNEL_PF_READ asks about the current value, here still the default, so the 0 passed is
        // only a placeholder.
        if (p.valueNames.empty())
            p.unit = WithoutNumbers(ShownText(fresh, host, i, 0, VARNEL_PF_READ));
        parameters_.push_back(std::move(p));
    }
}

// The pointer refers into the catalogue's own vector and must not outlive it. When two parameters
// share a name, the first is found.
const ParameterInfo* ParameterCatalog::Find(std::string_view nameOrIndex) const {
    int index = -1;
    const auto* end = nameOrIndex.data() + nameOrIndex.size();
    const auto parsed = std::from_chars(nameOrIndex.data(), end, index);
    // Only a text that is a number to its very end is taken as an index: "12" is, "2x" is looked
    // up as a name. An index out of range, "-1" included, gives null without trying the names.
    if (parsed.ec == std::errc() && parsed.ptr == end)
        return index >= 0 && static_cast<std::size_t>(index) < parameters_.size()
                   ? &parameters_[static_cast<std::size_t>(index)]
                   : nullptr;
    for (const ParameterInfo& p : parameters_) {
        if (EqualIgnoringCase(p.name, nameOrIndex))
            return &p;
    }
    return nullptr;
}

void PrintParameters(const ParameterCatalog& catalog, const PluginInstance& plug, TestHost& host,
                     std::ostream& out) {
    using Row = std::array<std::string, 7>;
    std::vector<Row> rows = {{"index", "name", "value", "range", "default", "unit", "text"}};
    for (const ParameterInfo& p : catalog.All()) {
        const std::string text = ShownText(plug, host, p.index, 0, VARNEL_PF_READ);
        rows.push_back({std::to_string(p.index), p.name,
                        std::to_string(plug.ReadParameter(p.index)), p.Range(),
                        std::to_string(p.defaultValue), p.unit.empty() ? "-" : p.unit,
                        text.empty() ? "-" : text});
    }
    // The usual widths, wider where a cell (a value allowed outside its range, say) needs it, so
    // that a column never runs into the next.
    std::array<std::size_t, 6> widths = {6, 19, 10, 10, 9, 15};
    // The header row is measured too. A range of "-1000..1000" has 11 characters, so its column
    // grows from 10 to 12 and keeps a space after the cell.
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size() + 1);
    }
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < widths.size(); ++i)
            out << std::left << std::setw(static_cast<int>(widths[i])) << row[i];
        // The display text comes last and is not padded, so its length moves no other column.
        out << row.back() << '\n';
    }
    bool first = true;
    for (const ParameterInfo& p : catalog.All()) {
        if (p.valueNames.empty())
            continue;
        // The heading waits for the first enumeration, so a catalogue without any prints no empty
        // section.
        out << (first ? "\nnamed values\n" : "") << "  " << p.name << ':';
        first = false;
        for (std::size_t i = 0; i < p.valueNames.size(); ++i)
            out << (i ? ", " : " ") << p.min + static_cast<std::int32_t>(i) << ' '
                << p.valueNames[i];
        out << '\n';
    }
}

} // namespace varnel::host
