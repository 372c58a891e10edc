#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnel::host {

// The pixels per inch the module takes, replaced for as long as this object lives: the module
// reads them once, when its first instance sets up the display, so this has to span the loading
// of the module and the creation of that instance. On Linux "Main PPI" in a copy of the shared
// settings (the user's other settings are kept), on Windows VARNEL_PPI, which the DLL's own
// runtime reads.
class MainPpiOverride {
public:
    // ppi 0 changes nothing.
    explicit MainPpiOverride(int ppi);
    ~MainPpiOverride();
    MainPpiOverride(const MainPpiOverride&) = delete;
    MainPpiOverride& operator=(const MainPpiOverride&) = delete;

    // Whether the pixels per inch are replaced (not for ppi 0, nor when the settings' copy could
    // not be made: the user's own settings then decide).
    bool Active() const { return active_; }
    // Puts the environment back as it was; the settings were read by then.
    void End();

private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_; // the variable as it was
    bool active_ = false;
};

} // namespace varnel::host
