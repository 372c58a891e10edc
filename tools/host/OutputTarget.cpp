/*
 * Writes output either straight into a stream (standard output, a FIFO or a character device) or
 * into a temporary file that replaces the target by a rename. The constructor picks the way and
 * leaves an open descriptor, WriteAll fills it, and Commit closes it and moves the temporary into
 * place. An object destroyed without a successful Commit removes its temporary, so a regular
 * target keeps its old content. While the temporary exists it is also registered through
 * RemoveOnInterrupt, and KeepOnInterrupt ends that once it is renamed or deleted.
 */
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

// The path a chain of symlinks ends at, whether or not that file exists yet.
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
        // A relative target counts from the link's own folder: /a/link pointing to ../b/f becomes
        // /a/../b/f.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw HostError("cannot write " + path + ": too many levels of symbolic links");
}

} // namespace

OutputTarget::OutputTarget(std::string path, Clobber clobber) : name_(std::move(path)) {
    if (name_.empty())
        throw HostError("no output file given");
    if (name_ == kStandardOutput) {
        fd_ = STDOUT_FILENO;
        stream_ = true;
        ownsDescriptor_ = false;
        return;
    }
    final_ = FollowLinks(name_);
    struct stat st {};
    if (stat(final_.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw HostError("cannot write " + name_ + ": " + ErrorText());
        const std::filesystem::path target(final_);
        CreateTemporary(target.has_parent_path() ? target.parent_path().string() : ".", nullptr);
        return;
    }
    if (S_ISDIR(st.st_mode))
        throw HostError("cannot write " + name_ + ": is a folder");
    // A stream is opened and written directly, since a rename would put a regular file in its
    // place. Clobber::Refuse does not apply here, as nothing gets replaced.
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        fd_ = open(final_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            throw HostError("cannot write " + name_ + ": " + ErrorText());
        stream_ = true;
        return;
    }
    if (!S_ISREG(st.st_mode))
        throw HostError("cannot write " + name_ +
                        ": not a regular file, a FIFO or a character device; left as it is");
    if (clobber == Clobber::Refuse)
        throw HostError("cannot write " + name_ + ": it exists (--no-clobber)");
    // The rename would replace even a file that its mode protects from writing.
    if (access(final_.c_str(), W_OK) != 0)
        throw HostError("cannot write " + name_ + ": " + ErrorText());
    const std::filesystem::path target(final_);
    CreateTemporary(target.has_parent_path() ? target.parent_path().string() : ".", &st);
}

// Sorts paths as the constructor does but opens nothing; a path that cannot be examined, such as a
// missing one, is no stream.
bool OutputTarget::IsStreamPath(const std::string& path) {
    if (path == kStandardOutput)
        return true;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

OutputTarget::~OutputTarget() {
    Close();
    if (!temp_.empty() && !committed_) {
        InterruptBlock block;
        unlink(temp_.c_str());
        KeepOnInterrupt();
    }
}

void OutputTarget::CreateTemporary(const std::string& folder, const struct ::stat* existing) {
    // Same folder as the file, so that the final rename never crosses file systems.
    const std::filesystem::path file(final_);
    const std::string pattern =
        (std::filesystem::path(folder) / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    {
        InterruptBlock block;
        fd_ = mkstemp(name.data());
        if (fd_ < 0)
            throw HostError("cannot write " + name_ + ": " + ErrorText());
        temp_ = name.data();
        // CreateTemporary runs inside the constructor, and a constructor that throws gets no
        // destructor call, so the file has to be unlinked here.
        if (!RemoveOnInterrupt(temp_.c_str())) {
            unlink(temp_.c_str());
            temp_.clear();
            throw HostError("cannot write " + name_ + ": the path is too long");
        }
    }
    if (existing) {
        // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes
        // 0644. The mode is set after fchown because a change of owner can clear the set-id bits.
        mode_t mode = existing->st_mode & 07777;
        // Where the owner cannot be kept, neither can the set-id bits.
        if (fchown(fd_, existing->st_uid, existing->st_gid) != 0)
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        fchmod(fd_, mode);
    } else {
        // mkstemp creates the file for its owner only; give it the mode a new file would get.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
}

void OutputTarget::WriteAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // One write may take only part of the data: if 4096 of 10000 bytes go out, the loop goes
        // on with the other 5904. A call interrupted before it wrote anything is repeated.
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
    // Forgotten before the close, so that a second call returns true instead of closing a number
    // that may by then belong to another file.
    fd_ = -1;
    return close(fd) == 0;
}

void OutputTarget::Commit() {
    // Closing comes first because some write errors only show up there, and they must stop the
    // rename. If either step fails, committed_ stays false and the destructor deletes the
    // temporary.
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

// Compares device and inode, so two hard links, or a symlink and its target, count as the same
// file. If either path cannot be examined the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace varnel::host
