#include "ParameterTexts.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace varnel::host {

std::optional<double> FirstNumber(std::string_view text) {
    const auto digit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    // A digit, or a point before one.
    const auto numberAt = [&](std::size_t i) {
        return digit(i) || (i < text.size() && text[i] == '.' && digit(i + 1));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool sign = (text[i] == '-' || text[i] == '+') && numberAt(i + 1);
        if (!sign && !numberAt(i))
            continue;
        // from_chars takes a minus but no plus.
        const char* begin = text.data() + i + (text[i] == '+' ? 1 : 0);
        double value = 0;
        const auto parsed = std::from_chars(begin, text.data() + text.size(), value);
        return parsed.ec == std::errc() ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

ParameterTexts::ParameterTexts(const std::string& bundleFolder, const ParameterCatalog& catalog)
    : catalog_(catalog), runtime_(BundleFile(bundleFolder, RuntimeLibrary::kFileName)),
      module_(BundleFile(bundleFolder, ModuleLoader::kFileName)) {
    host_.SetMainWindow(0);
    plug_ = std::make_unique<PluginInstance>(module_.Entry(), host_, 0);
    for (const ParameterInfo& p : catalog_.All())
        numberTexts_.push_back(p.valueNames.empty() &&
                               FirstNumber(ModuleText(p.index, p.defaultValue)).has_value());
}

void ParameterTexts::SetSampleRate(std::int32_t sampleRate) {
    const std::lock_guard lock(mutex_);
    plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, sampleRate);
}

std::string ParameterTexts::ModuleText(int index, std::int32_t raw) {
    // Stored, for the texts that describe the engine's value; each ask clears the host's
    // records of the one before, so they never grow.
    return ShownText(*plug_, host_, index, raw, VARNEL_PF_STORE);
}

double ParameterTexts::NumberAt(int index, std::int32_t raw) {
    return FirstNumber(ModuleText(index, raw)).value_or(0);
}

std::string ParameterTexts::Text(int index, std::int32_t raw) {
    const ParameterInfo& p = catalog_[index];
    raw = p.Clamped(raw);
    switch (p.Kind()) {
    case ParameterKind::Enumeration:
        return p.valueNames[static_cast<std::size_t>(raw - p.min)];
    case ParameterKind::Toggle:
        return raw ? "on" : "off";
    case ParameterKind::Continuous:
        break;
    }
    if (!numberTexts_[static_cast<std::size_t>(index)])
        return std::to_string(raw);
    const std::lock_guard lock(mutex_);
    std::string text = ModuleText(index, raw);
    return text.empty() ? std::to_string(raw) : text;
}

std::optional<std::int32_t> ParameterTexts::Value(int index, std::string_view text) {
    const ParameterInfo& p = catalog_[index];
    if (const auto named = p.ValueNamed(text))
        return named;
    if (p.Kind() == ParameterKind::Toggle && (text == "on" || text == "off"))
        return text == "on" ? 1 : 0;
    const auto target = FirstNumber(text);
    if (!target)
        return std::nullopt;
    if (!numberTexts_[static_cast<std::size_t>(index)])
        return p.Clamped(
            static_cast<std::int32_t>(std::nearbyint(std::clamp<double>(*target, p.min, p.max))));

    // The module's numbers run one way over the range (lengths and step counts exponentially,
    // percentages linearly): search for the first value at or beyond the target.
    const std::lock_guard lock(mutex_);
    const bool rising = NumberAt(index, p.max) >= NumberAt(index, p.min);
    std::int32_t low = p.min;
    std::int32_t high = p.max;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        const double number = NumberAt(index, middle);
        if (rising ? number < *target : number > *target)
            low = middle + 1;
        else
            high = middle;
    }
    // The value before may be nearer; an exact text wins over a near number.
    std::int32_t best = low;
    for (const std::int32_t candidate : {low - 1, low}) {
        if (!p.InRange(candidate))
            continue;
        if (ModuleText(index, candidate) == text)
            return candidate;
        if (std::abs(NumberAt(index, candidate) - *target) <
            std::abs(NumberAt(index, best) - *target))
            best = candidate;
    }
    return best;
}

} // namespace varnel::host
