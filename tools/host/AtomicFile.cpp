#include "AtomicFile.h"

#include "ModuleLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace varnel::host {

namespace {

std::string ErrorText() {
    return std::strerror(errno);
}

} // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    if (target_.empty())
        throw HostError("no output file given");
    const std::filesystem::path path(target_);
    // Same folder as the target, so that the final rename never crosses file systems.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw HostError("cannot write " + target_ + ": " + ErrorText());
    // mkstemp creates the file for its owner only; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temp_ = name.data();
}

AtomicFile::~AtomicFile() {
    if (!committed_)
        std::remove(temp_.c_str());
}

void AtomicFile::Commit() {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
        throw HostError("cannot write " + target_ + ": " + ErrorText());
    committed_ = true;
}

} // namespace varnel::host
