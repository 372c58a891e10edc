#include "ParameterTexts.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace varnel::vst3 {

std::optional<double> FirstNumber(std::string_view text) {
    const auto digit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!digit(i) && !(text[i] == '.' && digit(i + 1)))
            continue;
        // A '+' is left out: from_chars takes none.
        const std::size_t start = i > 0 && text[i - 1] == '-' ? i - 1 : i;
        double value = 0.0;
        if (std::from_chars(text.data() + start, text.data() + text.size(), value).ec ==
            std::errc())
            return value;
    }
    return std::nullopt;
}

ParameterTexts::ParameterTexts(const std::string& bundleFolder,
                               std::vector<host::ParameterInfo> parameters)
    : parameters_(std::move(parameters)),
      module_(host::BundleFile(bundleFolder, host::ModuleLoader::kFileName)),
      plug_(std::make_unique<host::PluginInstance>(module_.Entry(), host_, 0)) {
    host_.SetMainWindow(0);
}

void ParameterTexts::SetSampleRate(double rate) {
    const std::lock_guard lock(mutex_);
    plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(rate));
}

std::string ParameterTexts::Text(int index, std::int32_t raw) {
    const host::ParameterInfo& p = parameters_[static_cast<std::size_t>(index)];
    if (!p.valueNames.empty() && p.InRange(raw))
        return p.valueNames[static_cast<std::size_t>(raw - p.min)];
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        text = host::ShownText(*plug_, host_, index, raw, VARNEL_PF_STORE);
    }
    return text.empty() ? std::to_string(raw) : text;
}

std::optional<double> ParameterTexts::ShownNumber(int index, std::int32_t raw) {
    return FirstNumber(Text(index, raw));
}

std::optional<std::int32_t> ParameterTexts::Value(int index, std::string_view typed) {
    const host::ParameterInfo& p = parameters_[static_cast<std::size_t>(index)];
    if (const auto named = p.ValueNamed(typed))
        return named;
    const auto wanted = FirstNumber(typed);
    if (!wanted)
        return std::nullopt;
    // The number a text shows moves one way over the range (a length, a percentage, a count of
    // steps that falls as the knob turns up): find the raw value that shows the nearest one.
    const auto atMin = ShownNumber(index, p.min);
    const auto atMax = ShownNumber(index, p.max);
    if (!atMin || !atMax)
        return std::nullopt;
    const bool rising = *atMax >= *atMin;
    std::int32_t low = p.min;
    std::int32_t high = p.max;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        const auto shown = ShownNumber(index, middle);
        if (!shown)
            return std::nullopt;
        if (rising ? *shown < *wanted : *shown > *wanted)
            low = middle + 1;
        else
            high = middle;
    }
    // low is the first value at or past the number; the one before may be nearer.
    if (low > p.min) {
        const auto here = ShownNumber(index, low);
        const auto before = ShownNumber(index, low - 1);
        if (here && before && std::fabs(*before - *wanted) < std::fabs(*here - *wanted))
            return low - 1;
    }
    return low;
}

} // namespace varnel::vst3
