/*
 * Asks the dynamic loader which file holds this function and returns that file's folder, or "."
 * when it cannot tell.
 */
#include "BundleFolder.h"

#include <dlfcn.h>

#include <filesystem>

namespace varnel::vst3 {

std::string BundleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&BundleFolder), &info) == 0 || !info.dli_fname)
        return ".";
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

} // namespace varnel::vst3
