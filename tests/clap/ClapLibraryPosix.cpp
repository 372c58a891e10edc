// quillon.clap as a Linux host opens it: dlopen, clap_entry, init with the file's path.
#include "ClapHost.h"

#include <dlfcn.h>

#include <stdexcept>

namespace varnel::clap::test {

std::string ClapFolder() {
    return QUILLON_CLAP_DIR;
}

ClapLibrary::ClapLibrary(const std::string& path) : path_(path) {
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at some later call into
    // the plug-in.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    entry_ = static_cast<const clap_plugin_entry_t*>(dlsym(handle_, "clap_entry"));
    // A constructor that throws gets no destructor call, so the handle is closed here. No deinit
    // is sent, because no init succeeded.
    if (!entry_ || !entry_->init(path.c_str())) {
        dlclose(handle_);
        throw std::runtime_error(path + ": no clap_entry, or its init failed");
    }
}

ClapLibrary::~ClapLibrary() {
    entry_->deinit();
    dlclose(handle_);
}

bool ClapLibrary::Exports(const char* name) const {
    return dlsym(handle_, name) != nullptr;
}

} // namespace varnel::clap::test
