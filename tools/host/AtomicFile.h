#pragma once

#include <string>

namespace varnel::host {

// A file that appears under its name only once it is complete: everything is written to a
// temporary file in the same folder, which Commit renames over the target. Until then the
// target is untouched, and a temporary that was never committed is removed on destruction.
class AtomicFile {
public:
    // Creates the temporary file; throws HostError when the folder cannot take it.
    explicit AtomicFile(std::string target);
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }

    // Throws HostError when the rename fails; the temporary is then removed as well.
    void Commit();

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

} // namespace varnel::host
