#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel::host {

enum class Clobber { Allow, Refuse };

// Where a command's output goes, decided before anything is rendered so that a path that
// cannot be written fails at once:
// - a regular file, or a new one: written to a temporary file in the same folder, which Commit
//   moves into place, so the file appears only when complete; an existing file keeps its mode
//   and, where allowed, its owner; a symlink keeps pointing at the file, which is replaced.
//   With Clobber::Refuse the move itself refuses to replace a file, also one made meanwhile;
// - a FIFO, a character device, or standard output ("-"): written directly, as a stream. A
//   standard output that is a regular file can be seeked, so a header can still be completed;
//   one that is a terminal is refused, as binary output would fill the screen;
// - anything else (a folder, a socket, a block device) is refused and left alone.
// Nothing is ever removed but the target's own temporary: when it was not committed, on
// destruction, and on SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl-C, Ctrl-Break and the
// console's closing). Windows has no FIFOs: its streams are standard output and the devices
// (NUL, CON, \\.\...), and a new file gets the folder's permissions.
class OutputTarget {
public:
    static constexpr const char* kStandardOutput = "-";

    // Throws HostError when the path cannot be written, or exists and clobber is refused.
    OutputTarget(std::string path, Clobber clobber);
    ~OutputTarget();

    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Whether the bytes for the path can only go out in order (standard output that is not a
    // regular file, a FIFO, a character device), known without opening it: opening a FIFO
    // waits for its reader.
    static bool IsStreamPath(const std::string& path);
    // Whether the path is "-" or names the file that standard output is open on.
    static bool IsStandardOutput(const std::string& path);

    bool IsStream() const { return stream_; }
    // The path as given, for messages.
    const std::string& Name() const { return name_; }

    // Throws HostError when the bytes do not all reach the output.
    void WriteAll(const void* data, std::size_t size);
    // The same for a library's callback, which cannot take an exception: false, with the
    // message kept for Failed().
    bool TryWrite(const void* data, std::size_t size);
    // Positions from the start of what this target writes; false when it is a stream.
    bool Seek(std::int64_t position);
    std::int64_t Position() const;
    // The message of the last failed TryWrite or Seek.
    const std::string& Failed() const { return failed_; }

    // Closes the output; a file then takes its place. Throws HostError.
    void Commit();

private:
    std::string Problem(const std::string& what) const;

    std::string name_;
    std::string final_; // the file that Commit replaces or creates
    std::string temp_;
    std::string failed_;
    int fd_ = -1;
    std::int64_t base_ = 0; // where this target's bytes start in a seekable standard output
    bool stream_ = false;
    bool existed_ = false;
    bool ownsDescriptor_ = true;
    bool committed_ = false;
    Clobber clobber_ = Clobber::Allow;
};

// Whether both paths name one existing file (same device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

} // namespace varnel::host
