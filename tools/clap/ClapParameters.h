#pragma once

#include "ParameterCatalog.h"
#include "ParameterTexts.h"

#include <clap/ext/params.h>

#include <cstdint>
#include <optional>
#include <string>

namespace varnel::clap {

// Parameter ids: the module's parameter index, which never changes meaning; the bypass after
// them, far enough away for the module to grow.
inline constexpr clap_id kBypassId = 1000;

// The plug-in's parameters as CLAP describes them: the module's twelve with their raw values as
// CLAP values, then the bypass, with the module's texts. [main thread, except ToRaw]
class ClapParameters {
public:
    ClapParameters(const std::string& folder, const host::ParameterCatalog& catalog);

    std::uint32_t Count() const;
    bool Info(std::uint32_t position, clap_param_info_t& info) const;
    // The module's index of a parameter id; none for the bypass or an unknown id.
    std::optional<int> ModuleIndex(clap_id id) const;

    // A CLAP value as the module's raw integer, within the control's range: stepped values are
    // truncated (as CLAP converts them), the others rounded. [any thread] Allocation-free.
    std::int32_t ToRaw(int index, double value) const;

    void SetSampleRate(std::int32_t sampleRate) { texts_.SetSampleRate(sampleRate); }
    std::optional<std::string> ValueToText(clap_id id, double value);
    std::optional<double> TextToValue(clap_id id, const std::string& text);

private:
    const host::ParameterCatalog& catalog_;
    host::ParameterTexts texts_;
};

} // namespace varnel::clap
