// The POSIX side of OutputTarget: stat, mkstemp, and rename (renameat2 where a file must not
// be replaced).
#include "OutputSystem.h"

#include "Interrupts.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace varnel::host::output_system {

namespace {

Failure FailureOf(int error = errno) {
    Failure failure;
    failure.text = std::strerror(error);
    failure.noSpace = error == ENOSPC || error == EDQUOT;
    failure.exists = error == EEXIST;
    return failure;
}

// The path a chain of symlinks ends at, whether or not that file exists yet. A chain through
// /proc (/dev/stdout is a link to /proc/self/fd/1) names a descriptor, not a place in the file
// system: the result is then empty.
bool FollowLinks(const std::string& path, std::string& final, Failure& failure) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40; // as the kernel allows
    fs::path current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) {
            final = current.string();
            return true;
        }
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            failure.text = error.message();
            return false;
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
        if (current.lexically_normal().string().rfind("/proc/", 0) == 0) {
            final.clear();
            return true;
        }
    }
    failure.text = "too many levels of symbolic links";
    return false;
}

} // namespace

Node Inspect(const std::string& path) {
    Node node;
    struct ::stat st {};
    // stat follows every link, /proc's included.
    const bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        node.why = FailureOf();
        return node;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        node.kind = NodeKind::Folder;
        return node;
    }
    if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        node.kind = NodeKind::Stream;
        return node;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        node.kind = NodeKind::Other;
        return node;
    }
    if (!FollowLinks(path, node.final, node.why))
        return node;
    if (node.final.empty()) {
        // A descriptor that someone opened for us, such as the shell's "3> file".
        node.kind = NodeKind::Descriptor;
        return node;
    }
    node.kind = exists ? NodeKind::Regular : NodeKind::Missing;
    node.readOnly = exists && access(node.final.c_str(), W_OK) != 0;
    return node;
}

int StandardOutputDescriptor() {
    return STDOUT_FILENO;
}

DescriptorKind KindOf(int fd) {
    if (isatty(fd))
        return DescriptorKind::Terminal;
    struct ::stat st {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && (flags & O_APPEND) == 0 &&
        lseek(fd, 0, SEEK_CUR) >= 0)
        return DescriptorKind::Seekable;
    return DescriptorKind::Stream;
}

int OpenStream(const std::string& path, bool append, Failure& failure) {
    struct ::stat st {};
    const bool regular = append && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (regular ? O_APPEND : 0));
    if (fd < 0)
        failure = FailureOf();
    return fd;
}

// Same folder as the file, so that the final rename never crosses file systems.
int CreateTemporary(const std::string& final, bool replacesExisting, std::string& path,
                    Failure& failure) {
    const std::filesystem::path file(final);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = -1;
    {
        InterruptBlock block;
        fd = mkstemp(name.data());
        if (fd < 0) {
            failure = FailureOf();
            return -1;
        }
        if (!RemoveOnInterrupt(name.data())) {
            close(fd);
            unlink(name.data());
            failure.text = "the path is too long";
            return -1;
        }
        path = name.data();
    }
    struct ::stat existing {};
    if (replacesExisting && stat(final.c_str(), &existing) == 0) {
        mode_t mode = existing.st_mode & 07777;
        // Where the owner cannot be kept, neither can the set-id bits.
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0)
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        fchmod(fd, mode);
    } else {
        // mkstemp creates the file for its owner only; give it the mode a new file would get.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

void RemoveTemporary(const std::string& path) {
    unlink(path.c_str());
}

std::size_t WriteSome(int fd, const void* data, std::size_t size, Failure& failure) {
    for (;;) {
        const ssize_t n = write(fd, data, size);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR)
            continue;
        failure = n == 0 ? Failure{"nothing was written", false, false} : FailureOf();
        return 0;
    }
}

bool Seek(int fd, std::int64_t position, Failure& failure) {
    if (lseek(fd, static_cast<off_t>(position), SEEK_SET) >= 0)
        return true;
    failure = FailureOf();
    return false;
}

std::int64_t Position(int fd) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::int64_t>(at);
}

bool Close(int fd, Failure& failure) {
    if (close(fd) == 0)
        return true;
    failure = FailureOf();
    return false;
}

bool MoveIntoPlace(const std::string& temporary, const std::string& final, Replace replace,
                   Failure& failure) {
    if (replace == Replace::Existing) {
        if (rename(temporary.c_str(), final.c_str()) == 0)
            return true;
        failure = FailureOf();
        return false;
    }
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        failure = FailureOf();
        return false;
    }
    // A file system without the flag: a new link fails where a file exists.
    if (link(temporary.c_str(), final.c_str()) != 0) {
        failure = FailureOf();
        return false;
    }
    unlink(temporary.c_str());
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsStandardOutputPath(const std::string& path) {
    struct stat out {};
    struct stat named {};
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

} // namespace varnel::host::output_system
