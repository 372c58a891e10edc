#pragma once

#include <cstddef>
#include <string>

namespace varnel::host {

enum class Clobber { Allow, Refuse };

// Where a command's output goes, decided before anything is rendered so that a path that
// cannot be written fails at once:
// - a regular file, or a new one: written to a temporary file in the same folder, which Commit
//   renames over it, so the file appears only when complete; an existing file keeps its mode
//   and, where allowed, its owner; a symlink keeps pointing at the file, which is replaced;
// - a FIFO, a character device, or standard output ("-"): written directly, as a stream;
// - anything else (a folder, a socket, a block device) is refused and left alone.
// A temporary that was never committed is removed on destruction and on SIGINT, SIGTERM and
// SIGHUP (on Windows: Ctrl-C, Ctrl-Break and the console's closing). Windows has no FIFOs: its
// streams are standard output and the devices (NUL, CON, \\.\...), and a new file gets the
// folder's permissions.
class OutputTarget {
public:
    static constexpr const char* kStandardOutput = "-";

    // Throws HostError when the path cannot be written, or exists and clobber is refused.
    OutputTarget(std::string path, Clobber clobber);
    ~OutputTarget();

    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Whether the path names standard output, a FIFO or a character device (links followed),
    // known without opening it: opening a FIFO waits for its reader.
    static bool IsStreamPath(const std::string& path);
    // Whether the path is "-" or names the file that standard output is open on.
    static bool IsStandardOutput(const std::string& path);

    bool IsStream() const { return stream_; }
    // A C runtime descriptor on Windows too, as libsndfile takes one.
    int Descriptor() const { return fd_; }
    // The path as given, for messages.
    const std::string& Name() const { return name_; }

    // Throws HostError when the bytes do not all reach the output.
    void WriteAll(const void* data, std::size_t size);
    // Closes the output; a file then takes its place. Throws HostError.
    void Commit();

private:
    bool Close();

    std::string name_;
    std::string final_; // the file that Commit replaces or creates
    std::string temp_;
    int fd_ = -1;
    bool stream_ = false;
    bool ownsDescriptor_ = true;
    bool committed_ = false;
};

// Whether both paths name one existing file (same device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

} // namespace varnel::host
