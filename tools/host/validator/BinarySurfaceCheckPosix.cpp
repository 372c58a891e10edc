// The libraries a Linux module may link.
#include "ElfSymbols.h"
#include "LibraryPolicy.h"
#include "Workbench.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string_view>

namespace varnel::validate {

namespace {

// The C and C++ runtimes, the window-system runtime, and the libraries the module is allowed
// to build on (with the glibc parts that older toolchains name separately); whatever these
// need in turn is allowed too.
constexpr std::array<std::string_view, 13> kAllowed = {
    "libc.so.6",
    "libm.so.6",
    "libstdc++.so.6",
    "libgcc_s.so.1",
    "libpthread.so.0",
    "libdl.so.2",
    "librt.so.1",
    "ld-linux-x86-64.so.2",
    "libvarnel_platform.so",
    "libfreetype.so.6",
    "libfontconfig.so.1",
    "libpng16.so.16",
    "libX11.so.6",
};

// A sanitizer build links its runtimes into everything it builds.
bool SanitizerRuntime(std::string_view name) {
    if (!kSanitizerBuild)
        return false;
    for (std::string_view prefix : {"libasan.so", "libubsan.so", "libtsan.so"}) {
        if (name.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

// The allowed libraries and everything they need in turn, as installed here. A library that is
// not found adds only its own name.
std::set<std::string> AllowedClosure(const std::filesystem::path& moduleDir) {
    const std::filesystem::path dirs[] = {moduleDir, "/lib/x86_64-linux-gnu",
                                          "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib"};
    std::set<std::string> allowed;
    std::vector<std::string> pending(kAllowed.begin(), kAllowed.end());
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!allowed.insert(name).second)
            continue;
        for (const auto& dir : dirs) {
            std::error_code error;
            if (!std::filesystem::exists(dir / name, error))
                continue;
            try {
                const host::DynamicSurface surface = host::ReadDynamicSurface(dir / name);
                pending.insert(pending.end(), surface.needed.begin(), surface.needed.end());
            } catch (const std::exception&) {
                // A linker script or a foreign file: its name stays allowed, nothing more.
            }
            break;
        }
    }
    return allowed;
}

} // namespace

LibraryPolicy ModuleLibraryPolicy(const std::filesystem::path& modulePath) {
    const std::set<std::string> closure =
        AllowedClosure(std::filesystem::absolute(modulePath).parent_path());
    return {[closure](const std::string& name) {
                return closure.count(name) > 0 || SanitizerRuntime(name);
            },
            "links a library outside the allowed set: ", "needs: ", ""};
}

} // namespace varnel::validate
