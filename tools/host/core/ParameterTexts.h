#pragma once

#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::host {

// The texts a host shows for any raw value of a parameter, and the value a typed text names,
// from an instance of the module of its own: several of the module's texts show what a store
// leaves in the engine rather than the value passed, so the instance that renders cannot be
// asked without changing what it plays. [any thread; one call at a time inside]
class ParameterTexts {
public:
    // Loads the module from the bundle's folder (after its runtime library) for the instance.
    ParameterTexts(const std::string& bundleFolder, const ParameterCatalog& catalog);

    // Lengths in samples follow the rate.
    void SetSampleRate(std::int32_t sampleRate);

    // The module's text (a value's name, or its number text), "on" or "off" for a toggle that
    // has none, else the raw value itself; the value is clamped to the control's range.
    std::string Text(int index, std::int32_t raw);
    // The raw value whose text is the given one or whose number is the nearest; a value's name
    // in any case. None for a text that holds neither.
    std::optional<std::int32_t> Value(int index, std::string_view text);

private:
    std::string ModuleText(int index, std::int32_t raw);
    double NumberAt(int index, std::int32_t raw);

    const ParameterCatalog& catalog_;
    RuntimeLibrary runtime_;
    ModuleLoader module_;
    TestHost host_;
    std::unique_ptr<PluginInstance> plug_;
    std::vector<bool> numberTexts_; // the module shows a number for the parameter
    // Some hosts ask for texts from more than one thread, and the instance and the host's
    // records take one caller at a time.
    std::mutex mutex_;
};

// The first number in a text, read as C does whatever the locale, with its sign and with or
// without a leading digit: "-12.5% dry" -> -12.5, "-.5 dB" -> -0.5; none without one.
std::optional<double> FirstNumber(std::string_view text);

} // namespace varnel::host
