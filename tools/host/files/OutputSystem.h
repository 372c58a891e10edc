#pragma once

// The system calls under OutputTarget, one implementation per system: OutputTargetPosix.cpp and
// OutputTargetWin32.cpp. Everything that decides what a path is for and what may be done with
// it lives in OutputTarget.cpp; these only ask the system and act.

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel::host::output_system {

// A failed call: its text for a message, and the causes the core words on its own.
struct Failure {
    std::string text;
    bool noSpace = false;
    bool exists = false;
};

enum class NodeKind {
    Missing,    // nothing there yet (or a dangling link): a new file
    Regular,    // a file, replaced by a complete one
    Stream,     // a FIFO or a character device (on Windows a DOS device): written in order
    Descriptor, // a link into /proc naming a descriptor that someone opened for us
    Folder,
    Other,   // a socket, a block device: left alone
    Unknown, // the system could not tell; why holds the reason
};

struct Node {
    NodeKind kind = NodeKind::Unknown;
    std::string final; // Missing and Regular: the file a replacement replaces or creates
    bool readOnly = false;
    Failure why;
};

// Links followed; "-" is not a path and is not passed here.
Node Inspect(const std::string& path);

enum class DescriptorKind {
    Terminal,
    Seekable, // a regular file, not in append mode: the lengths can be filled in at the end
    Stream,
};
int StandardOutputDescriptor();
DescriptorKind KindOf(int fd);

// For writing; appending when the node is a regular file behind a descriptor link, as the
// shell's ">>" that opened it meant. -1 with the failure.
int OpenStream(const std::string& path, bool append, Failure& failure);

// A new file beside final, with the mode (and, where allowed, the owner) of the file it will
// replace, registered for removal on an interrupt. -1 with the failure.
int CreateTemporary(const std::string& final, bool replacesExisting, std::string& path,
                    Failure& failure);
void RemoveTemporary(const std::string& path);

// Writes some of the bytes; 0 with the failure when none could be.
std::size_t WriteSome(int fd, const void* data, std::size_t size, Failure& failure);
// Absolute position; false with the failure.
bool Seek(int fd, std::int64_t position, Failure& failure);
std::int64_t Position(int fd);
bool Close(int fd, Failure& failure);

enum class Replace { Existing, Never };
// Moves the temporary to final. With Replace::Never, a file that is there by now stays, and
// the failure says it exists.
bool MoveIntoPlace(const std::string& temporary, const std::string& final, Replace replace,
                   Failure& failure);

// Both paths name one existing file (links followed).
bool SameFile(const std::string& a, const std::string& b);
// The path names the file standard output is open on.
bool IsStandardOutputPath(const std::string& path);

} // namespace varnel::host::output_system
