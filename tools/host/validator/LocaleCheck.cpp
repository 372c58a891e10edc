// Locale: the same work under the "C" locale and under a comma-decimal one must give the same
// texts, output and states, and the module may not change the process locale.
#include "Checks.h"
#include "HostStream.h"
#include "Workbench.h"

#include <clocale>
#include <cstring>

namespace varnel::validate {

namespace {

// The C runtime of Windows names its locales apart from POSIX's, and has them all.
#ifdef _WIN32
constexpr const char* kCommaLocale = "German_Germany.1252";
constexpr const char* kLocaleHint = "";
#else
constexpr const char* kCommaLocale = "de_DE.UTF-8";
constexpr const char* kLocaleHint = " (scripts/setup.sh generates it)";
#endif

// What one run of Work leaves behind to be compared with the other: display texts, saved state
// bytes and a hash of the rendered samples.
struct Observed {
    std::vector<std::string> texts;
    std::vector<std::uint8_t> states;
    // Sample bits are folded in here in render order, so two long renders can be compared without
    // keeping the audio.
    std::uint64_t outputHash = 1469598103934665603ull;
};

// A shortened parameter fuzz and state round trip on a freshly loaded module: the module's
// load-time set-up runs under whatever locale is current.
Observed Work(const std::string& modulePath, std::uint64_t seed, std::int64_t sets) {
    // Both runs get the same seed and the same number of sets, so they draw identical parameters
    // and noise; a difference in what is observed can then be put down to the locale.
    Observed seen;
    Random random(seed);
    const host::ModuleLoader module(modulePath);
    Rig rig(module);
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    rig.Prepare(128, 48000);
    for (int i = 0; i < space.Count(); ++i)
        seen.texts.push_back(rig.plug->Name(i));
    Frames in(128);
    Frames out(128);
    for (std::int64_t n = 0; n < sets; ++n) {
        // Each set writes all parameters with the text flag on, so value-to-text formatting runs
        // under the current locale.
        for (int i = 0; i < space.Count(); ++i)
            rig.plug->Parameter(i, space.DrawAny(random, i),
                                VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT | VARNEL_PF_UPDATE_CONTROL);
        random.Noise(in.data(), in.size());
        rig.plug->Render(in.data(), out.data(), 128);
        for (const auto& frame : out) {
            // The hash works on raw bits, which makes the comparison exact: 0.0 and -0.0 count as
            // different output.
            std::uint32_t bits[2];
            std::memcpy(bits, &frame, sizeof bits);
            for (const std::uint32_t b : bits)
                seen.outputHash = (seen.outputHash ^ b) * 1099511628211ull;
        }
        // The state goes from the used instance into a new one and is saved again. The second save
        // is what gets recorded, so a value misread during Restore shows up in it.
        host::MemoryStream saved;
        rig.plug->Save(saved);
        Rig fresh(module);
        saved.Rewind();
        fresh.plug->Restore(saved);
        host::MemoryStream again;
        fresh.plug->Save(again);
        seen.states.insert(seen.states.end(), again.Bytes().begin(), again.Bytes().end());
    }
    // The texts recorded by the host follow the parameter names, in the same order in both runs,
    // so equal indices can be compared.
    for (const host::HintRecord& hint : rig.host.Hints())
        seen.texts.push_back(hint.text);
    return seen;
}

} // namespace

CheckResult CheckLocale(const CheckContext& context) {
    CheckResult result;
    const std::int64_t sets = context.Scaled(5000, 500);
    std::setlocale(LC_ALL, "C");
    const Observed reference = Work(context.modulePath, context.seed, sets);

    // On failure setlocale returns null and leaves "C" in force; going on would compare "C" with
    // itself and pass.
    if (!std::setlocale(LC_ALL, kCommaLocale)) {
        result.Fail(std::string("the locale ") + kCommaLocale + " is not installed" + kLocaleHint);
        return result;
    }
    // Copied into a string, because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const Observed comma = Work(context.modulePath, context.seed, sets);
    const std::string after = std::setlocale(LC_ALL, nullptr);
    // Has to be read before the switch back to "C", which would make it a point again.
    const std::string point = std::localeconv()->decimal_point;
    std::setlocale(LC_ALL, "C");

    result.Figure(Format("%lld parameter sets, %zu texts compared under C and %s",
                         static_cast<long long>(sets), reference.texts.size(), kCommaLocale));
    if (after != before || point != ",")
        result.Fail("the module changed the process locale from " + before + " to " + after +
                    " (decimal point \"" + point + "\")");
    // Compares only the common length and reports the first difference; unequal lengths are
    // reported separately below.
    for (std::size_t i = 0; i < std::min(reference.texts.size(), comma.texts.size()); ++i) {
        if (reference.texts[i] != comma.texts[i]) {
            result.Fail("text \"" + reference.texts[i] + "\" becomes \"" + comma.texts[i] +
                        "\" under " + kCommaLocale);
            break;
        }
    }
    if (reference.texts.size() != comma.texts.size())
        result.Fail(Format("%zu texts under C, %zu under %s", reference.texts.size(),
                           comma.texts.size(), kCommaLocale));
    if (reference.outputHash != comma.outputHash)
        result.Fail("the rendered output differs between the locales");
    if (reference.states != comma.states)
        result.Fail("the saved states differ between the locales");
    return result;
}

} // namespace varnel::validate
