#include "OutputTarget.h"

#include "Interrupts.h"
#include "ModuleLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace varnel::host {

namespace {

std::string ErrorText(int error = errno) {
    return std::strerror(error);
}

// The path a chain of symlinks ends at, whether or not that file exists yet. A chain through
// /proc (/dev/stdout is a link to /proc/self/fd/1) names a descriptor, not a place in the file
// system: the result is then empty.
std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40; // as the kernel allows
    fs::path current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current.string();
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            throw HostError("cannot write " + path + ": " + error.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
        if (current.lexically_normal().string().rfind("/proc/", 0) == 0)
            return {};
    }
    throw HostError("cannot write " + path + ": too many levels of symbolic links");
}

enum class Kind { Stream, File, Refused };

struct Classified {
    Kind kind = Kind::Refused;
    bool exists = false;
    struct ::stat st {};
    std::string final; // for a file: the path that the rename replaces or creates
    std::string why;   // for a refusal
};

Classified Classify(const std::string& path) {
    Classified c;
    if (path == OutputTarget::kStandardOutput) {
        c.kind = Kind::Stream;
        return c;
    }
    // stat follows every link, /proc's included.
    c.exists = stat(path.c_str(), &c.st) == 0;
    if (!c.exists && errno != ENOENT) {
        c.why = ErrorText();
        return c;
    }
    if (c.exists && S_ISDIR(c.st.st_mode)) {
        c.why = "is a folder";
        return c;
    }
    if (c.exists && (S_ISFIFO(c.st.st_mode) || S_ISCHR(c.st.st_mode))) {
        c.kind = Kind::Stream;
        return c;
    }
    if (c.exists && !S_ISREG(c.st.st_mode)) {
        c.why = "not a regular file, a FIFO or a character device; left as it is";
        return c;
    }
    c.final = FollowLinks(path);
    // A descriptor that someone opened for us, such as the shell's "> file": written through.
    c.kind = c.final.empty() ? Kind::Stream : Kind::File;
    return c;
}

struct Temporary {
    int fd = -1;
    std::string path;
};

// Same folder as the file, so that the final rename never crosses file systems.
Temporary CreateTemporary(const std::string& name, const std::string& final,
                          const struct ::stat* existing) {
    const std::filesystem::path file(final);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    Temporary temp;
    {
        InterruptBlock block;
        temp.fd = mkstemp(path.data());
        if (temp.fd < 0)
            throw HostError("cannot write " + name + ": " + ErrorText());
        temp.path = path.data();
        if (!RemoveOnInterrupt(temp.path.c_str())) {
            close(temp.fd);
            unlink(temp.path.c_str());
            throw HostError("cannot write " + name + ": the path is too long");
        }
    }
    if (existing) {
        mode_t mode = existing->st_mode & 07777;
        // Where the owner cannot be kept, neither can the set-id bits.
        if (fchown(temp.fd, existing->st_uid, existing->st_gid) != 0)
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        fchmod(temp.fd, mode);
    } else {
        // mkstemp creates the file for its owner only; give it the mode a new file would get.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(temp.fd, 0666 & ~mask);
    }
    return temp;
}

} // namespace

bool OutputTarget::IsStreamPath(const std::string& path) {
    return Classify(path).kind == Kind::Stream;
}

bool OutputTarget::IsStandardOutput(const std::string& path) {
    if (path == kStandardOutput)
        return true;
    struct stat out {};
    struct stat named {};
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

OutputTarget::OutputTarget(std::string path, Clobber clobber) : name_(std::move(path)) {
    if (name_.empty())
        throw HostError("no output file given");
    const Classified c = Classify(name_);
    if (c.kind == Kind::Refused)
        throw HostError("cannot write " + name_ + ": " + c.why);
    if (c.kind == Kind::Stream) {
        stream_ = true;
        if (name_ == kStandardOutput) {
            fd_ = STDOUT_FILENO;
            ownsDescriptor_ = false;
            return;
        }
        // Appending keeps what a shell's ">>" opened the file for.
        const int append = c.exists && S_ISREG(c.st.st_mode) ? O_APPEND : 0;
        fd_ = open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | append);
        if (fd_ < 0)
            throw HostError("cannot write " + name_ + ": " + ErrorText());
        return;
    }
    final_ = c.final;
    if (c.exists && clobber == Clobber::Refuse)
        throw HostError("cannot write " + name_ + ": it exists (--no-clobber)");
    // The rename would replace even a file that its mode protects from writing.
    if (c.exists && access(final_.c_str(), W_OK) != 0)
        throw HostError("cannot write " + name_ + ": " + ErrorText());
    const Temporary temp = CreateTemporary(name_, final_, c.exists ? &c.st : nullptr);
    fd_ = temp.fd;
    temp_ = temp.path;
}

OutputTarget::~OutputTarget() {
    Close();
    if (!temp_.empty() && !committed_) {
        InterruptBlock block;
        unlink(temp_.c_str());
        KeepOnInterrupt();
    }
}

void OutputTarget::WriteAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw HostError("cannot write " + name_ + ": " + ErrorText());
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool OutputTarget::Close() {
    if (fd_ < 0 || !ownsDescriptor_)
        return true;
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
}

void OutputTarget::Commit() {
    if (!Close())
        throw HostError("cannot write " + name_ + ": " + ErrorText());
    if (temp_.empty())
        return;
    InterruptBlock block;
    if (rename(temp_.c_str(), final_.c_str()) != 0)
        throw HostError("cannot write " + name_ + ": " + ErrorText());
    committed_ = true;
    KeepOnInterrupt();
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace varnel::host
