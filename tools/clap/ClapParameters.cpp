#include "ClapParameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace varnel::clap {

namespace {

constexpr const char* kBypassName = "Bypass";

void CopyText(char* destination, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

bool IsToggle(const host::ParameterInfo& p) {
    return p.min == 0 && p.max == 1;
}

bool IsStepped(const host::ParameterInfo& p) {
    return IsToggle(p) || !p.valueNames.empty();
}

// The first number in a text, read as C does whatever the locale: "-12.5% dry" -> -12.5.
std::optional<double> FirstNumber(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool sign = (c == '-' || c == '+') && i + 1 < text.size() &&
                          std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!sign && !std::isdigit(static_cast<unsigned char>(c)))
            continue;
        double value = 0;
        const char* begin = text.data() + i + (c == '+' ? 1 : 0);
        const auto parsed = std::from_chars(begin, text.data() + text.size(), value);
        if (parsed.ec == std::errc())
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

ClapParameters::ClapParameters(VarnelCreatePlugInstanceFn entry, std::int32_t sampleRate) {
    // The host object records only the texts asked for: each ask clears what came before.
    textHost_.SetMainWindow(0);
    texts_ = std::make_unique<host::PluginInstance>(entry, textHost_, 0);
    texts_->Request(VARNEL_REQ_SAMPLE_RATE, 0, sampleRate);
    catalog_ = std::make_unique<host::ParameterCatalog>(*texts_, textHost_);
    for (const host::ParameterInfo& p : catalog_->All())
        numericTexts_.push_back(p.valueNames.empty() &&
                                FirstNumber(ModuleText(p.index, p.defaultValue)).has_value());
}

std::uint32_t ClapParameters::Count() const {
    return static_cast<std::uint32_t>(catalog_->All().size()) + 1;
}

bool ClapParameters::Info(std::uint32_t position, clap_param_info_t& info) const {
    info = {};
    const auto& all = catalog_->All();
    if (position == all.size()) {
        info.id = kBypassId;
        info.flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
        CopyText(info.name, sizeof info.name, kBypassName);
        info.min_value = 0;
        info.max_value = 1;
        info.default_value = 0;
        return true;
    }
    if (position > all.size())
        return false;
    const host::ParameterInfo& p = all[position];
    info.id = static_cast<clap_id>(p.index);
    info.flags = CLAP_PARAM_IS_AUTOMATABLE | (IsStepped(p) ? CLAP_PARAM_IS_STEPPED : 0);
    CopyText(info.name, sizeof info.name, p.name);
    info.min_value = p.min;
    info.max_value = p.max;
    info.default_value = p.defaultValue;
    return true;
}

std::optional<int> ClapParameters::ModuleIndex(clap_id id) const {
    if (id < catalog_->All().size())
        return static_cast<int>(id);
    return std::nullopt;
}

std::int32_t ClapParameters::ToRaw(int index, double value) const {
    const host::ParameterInfo& p = (*catalog_)[index];
    if (!std::isfinite(value))
        return p.defaultValue;
    const double clamped =
        std::clamp(value, static_cast<double>(p.min), static_cast<double>(p.max));
    return static_cast<std::int32_t>(IsStepped(p) ? std::trunc(clamped) : std::nearbyint(clamped));
}

void ClapParameters::SetSampleRate(std::int32_t sampleRate) {
    texts_->Request(VARNEL_REQ_SAMPLE_RATE, 0, sampleRate);
}

std::string ClapParameters::ModuleText(int index, std::int32_t raw) {
    // Stored, as several texts describe the engine's value rather than the one passed.
    return host::ShownText(*texts_, textHost_, index, raw, VARNEL_PF_STORE);
}

std::optional<std::string> ClapParameters::ValueToText(clap_id id, double value) {
    if (id == kBypassId)
        return value >= 0.5 ? "bypassed" : "on";
    const auto index = ModuleIndex(id);
    if (!index)
        return std::nullopt;
    const host::ParameterInfo& p = (*catalog_)[*index];
    const std::int32_t raw = ToRaw(*index, value);
    if (!p.valueNames.empty())
        return p.valueNames[static_cast<std::size_t>(raw - p.min)];
    if (IsToggle(p))
        return raw ? "on" : "off";
    if (numericTexts_[static_cast<std::size_t>(*index)])
        return ModuleText(*index, raw);
    return std::to_string(raw);
}

std::optional<double> ClapParameters::NumberIn(const std::string& text) const {
    return FirstNumber(text);
}

std::optional<double> ClapParameters::TextToValue(clap_id id, const std::string& text) {
    if (id == kBypassId) {
        if (text == "bypassed")
            return 1.0;
        if (text == "on")
            return 0.0;
        const auto number = NumberIn(text);
        return number ? std::optional<double>(*number >= 0.5 ? 1.0 : 0.0) : std::nullopt;
    }
    const auto index = ModuleIndex(id);
    if (!index)
        return std::nullopt;
    const host::ParameterInfo& p = (*catalog_)[*index];
    if (const auto named = p.ValueNamed(text))
        return *named;
    if (IsToggle(p) && p.valueNames.empty()) {
        if (text == "on" || text == "off")
            return text == "on" ? 1.0 : 0.0;
    }
    const auto target = NumberIn(text);
    if (!target)
        return std::nullopt;
    if (!numericTexts_[static_cast<std::size_t>(*index)])
        return static_cast<double>(ToRaw(*index, *target));

    // The module's numbers run one way over the range (lengths and step counts are
    // exponential, percentages linear): search for the raw value whose text is the nearest.
    auto numberAt = [&](std::int32_t raw) { return NumberIn(ModuleText(*index, raw)).value_or(0); };
    const bool rising = numberAt(p.max) >= numberAt(p.min);
    std::int32_t low = p.min;
    std::int32_t high = p.max;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        const double number = numberAt(middle);
        if (rising ? number < *target : number > *target)
            low = middle + 1;
        else
            high = middle;
    }
    // low is the first value at or beyond the target; the one before may be nearer, and an
    // exact text wins over a near number.
    std::int32_t best = low;
    for (std::int32_t candidate : {low - 1, low}) {
        if (candidate < p.min || candidate > p.max)
            continue;
        if (ModuleText(*index, candidate) == text)
            return candidate;
        if (std::abs(numberAt(candidate) - *target) < std::abs(numberAt(best) - *target))
            best = candidate;
    }
    return best;
}

} // namespace varnel::clap
