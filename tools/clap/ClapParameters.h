#pragma once

#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <clap/ext/params.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace varnel::clap {

// Parameter ids: the module's parameter index, which never changes meaning; the bypass after
// them, far enough away for the module to grow.
inline constexpr clap_id kBypassId = 1000;

// The plug-in's parameters as CLAP describes them: the module's twelve with their raw values as
// CLAP values, then the bypass. Texts come from an instance of the module of its own, which
// exists only to be asked (several texts show what a store leaves in the engine, so the
// rendering instance cannot be asked without changing what it plays). [main thread]
class ClapParameters {
public:
    ClapParameters(VarnelCreatePlugInstanceFn entry, std::int32_t sampleRate);

    std::uint32_t Count() const;
    bool Info(std::uint32_t position, clap_param_info_t& info) const;
    // The module's index of a parameter id; none for the bypass or an unknown id.
    std::optional<int> ModuleIndex(clap_id id) const;
    bool IsKnown(clap_id id) const { return id == kBypassId || ModuleIndex(id).has_value(); }
    const host::ParameterCatalog& Catalog() const { return *catalog_; }

    // A CLAP value as the module's raw integer, within the control's range: stepped values are
    // truncated (as CLAP converts them), the others rounded. Allocation-free.
    std::int32_t ToRaw(int index, double value) const;

    // Impact and Preserve show lengths in samples, which follow the rate.
    void SetSampleRate(std::int32_t sampleRate);
    std::optional<std::string> ValueToText(clap_id id, double value);
    std::optional<double> TextToValue(clap_id id, const std::string& text);

private:
    // The module's text for a raw value; empty where it shows none.
    std::string ModuleText(int index, std::int32_t raw);
    std::optional<double> NumberIn(const std::string& text) const;

    host::TestHost textHost_;
    std::unique_ptr<host::PluginInstance> texts_;
    std::unique_ptr<host::ParameterCatalog> catalog_;
    std::vector<bool> numericTexts_; // the module shows a number for the parameter
};

} // namespace varnel::clap
