// The pixels per inch through a copy of the shared settings, which the runtime reads.
#include "MainPpiOverride.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varnel::host {

namespace {

// XDG_CONFIG_HOME counts only as an absolute path, as the XDG base directory rules ask; a relative
// one falls through to ~/.config. With neither variable usable the result is empty, and the copy
// then holds just the new value.
std::string UserSettingsFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

} // namespace

MainPpiOverride::MainPpiOverride(int ppi) {
    if (ppi <= 0)
        return;
    std::stringstream kept;
    if (const std::string base = UserSettingsFolder(); !base.empty()) {
        std::ifstream user(base + "/Korvane/Shared/General.ini");
        for (std::string line; std::getline(user, line);) {
            // The old value's lines are dropped, so that the one appended below is the only one in
            // the copy.
            if (line.rfind("Main PPI", 0) != 0)
                kept << line << '\n';
        }
    }
    // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/quillon-editor-XXXXXX";
    if (!mkdtemp(pattern))
        return; // the user's own settings then decide the scale
    folder_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(folder_ / "Korvane/Shared", error);
    std::ofstream(folder_ / "Korvane/Shared/General.ini")
        << kept.str() << "Main PPI=" << ppi << '\n';
    // Saved before setenv, which may invalidate what getenv returned. If the variable was unset,
    // previous_ stays empty and End removes it again.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        previous_ = xdg;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    active_ = true;
}

MainPpiOverride::~MainPpiOverride() {
    End();
}

void MainPpiOverride::End() {
    if (active_) {
        if (previous_)
            setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        active_ = false;
    }
    // Clearing the path makes a second call, such as the destructor's after an explicit End, do
    // nothing.
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

} // namespace varnel::host
