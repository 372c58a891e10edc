/*
 * Carries one command's output from path to finished file, leaving each system call to
 * output_system. The constructor sorts the path into one of three cases: standard output, which is
 * borrowed and never closed; a stream, opened and written directly; or a file, written through a
 * temporary beside it. Writes and seeks then go to fd_, and Commit closes it before moving the
 * temporary into place. A non-empty temp_ is what marks a file target, and the destructor removes
 * that temporary unless committed_ is set.
 */
#include "OutputTarget.h"

#include "Interrupts.h"
#include "ModuleLoader.h"
#include "OutputSystem.h"

#include <algorithm>

namespace varnel::host {

namespace sys = output_system;

namespace {

const char* kTerminal = "standard output is a terminal, which cannot show audio or pictures; "
                        "redirect it (> FILE, | PROGRAM) or name a file";

} // namespace

bool OutputTarget::IsStandardOutput(const std::string& path) {
    return path == kStandardOutput || sys::IsStandardOutputPath(path);
}

bool OutputTarget::IsStreamPath(const std::string& path) {
    // A terminal counts as a stream here too, although the constructor refuses to write to one.
    if (IsStandardOutput(path))
        return sys::KindOf(sys::StandardOutputDescriptor()) != sys::DescriptorKind::Seekable;
    const sys::NodeKind kind = sys::Inspect(path).kind;
    return kind == sys::NodeKind::Stream || kind == sys::NodeKind::Descriptor;
}

OutputTarget::OutputTarget(std::string path, Clobber clobber)
    : name_(std::move(path)), clobber_(clobber) {
    if (name_.empty())
        throw HostError("no output file given");
    // Asked before Inspect: a path naming the file that standard output is open on would otherwise
    // count as a regular file and be replaced by a temporary, away from the descriptor already
    // open on it.
    if (IsStandardOutput(name_)) {
        fd_ = sys::StandardOutputDescriptor();
        ownsDescriptor_ = false;
        switch (sys::KindOf(fd_)) {
        case sys::DescriptorKind::Terminal:
            throw HostError("cannot write " + name_ + ": " + kTerminal);
        case sys::DescriptorKind::Seekable:
            // The shell may have written to the file already. With 100 bytes there, base_ is 100,
            // Seek(4) goes to byte 104, and Position reports 4 again.
            base_ = sys::Position(fd_);
            break;
        case sys::DescriptorKind::Stream:
            stream_ = true;
            break;
        }
        return;
    }
    const sys::Node node = sys::Inspect(name_);
    sys::Failure failure;
    switch (node.kind) {
    case sys::NodeKind::Folder:
        throw HostError("cannot write " + name_ + ": is a folder");
    case sys::NodeKind::Other:
        throw HostError("cannot write " + name_ +
                        ": not a regular file, a FIFO or a character device; left as it is");
    case sys::NodeKind::Unknown:
        throw HostError("cannot write " + name_ + ": " + node.why.text);
    case sys::NodeKind::Stream:
    case sys::NodeKind::Descriptor:
        stream_ = true;
        fd_ = sys::OpenStream(name_, node.kind == sys::NodeKind::Descriptor, failure);
        if (fd_ < 0)
            throw HostError(Problem(failure.text));
        return;
    case sys::NodeKind::Regular:
    case sys::NodeKind::Missing:
        break;
    }
    existed_ = node.kind == sys::NodeKind::Regular;
    final_ = node.final;
    if (existed_ && clobber == Clobber::Refuse)
        throw HostError("cannot write " + name_ + ": it exists (--no-clobber)");
    // The move would replace even a file that its mode protects from writing.
    if (existed_ && node.readOnly)
        throw HostError("cannot write " + name_ + ": the file is read-only");
    // On failure temp_ stays empty, so Problem adds nothing about the file.
    fd_ = sys::CreateTemporary(final_, existed_, temp_, failure);
    if (fd_ < 0)
        throw HostError(Problem(failure.noSpace ? "no space left on the device" : failure.text));
}

OutputTarget::~OutputTarget() {
    // Closed before the removal. After Commit fd_ is -1, so nothing is closed twice; when its move
    // failed, the temporary is still removed below.
    if (fd_ >= 0 && ownsDescriptor_) {
        sys::Failure ignored;
        sys::Close(fd_, ignored);
    }
    if (!temp_.empty() && !committed_) {
        InterruptBlock block;
        sys::RemoveTemporary(temp_);
        KeepOnInterrupt();
    }
}

// "cannot write OUT: why", and what became of the file: a failed file target leaves an
// existing file as it was and makes no new one.
std::string OutputTarget::Problem(const std::string& what) const {
    std::string text = "cannot write " + name_ + ": " + what;
    if (!temp_.empty())
        text += existed_ ? "; " + name_ + " is unchanged" : "; no file was made";
    return text;
}

bool OutputTarget::TryWrite(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    // The system may take fewer bytes than offered: of 10 it may take 4, and the next turn offers
    // the remaining 6 from offset 4. A size of 0 succeeds without a call. After a failure, the
    // bytes already taken stay written.
    while (size > 0) {
        sys::Failure failure;
        const std::size_t n = sys::WriteSome(fd_, bytes, size, failure);
        if (n == 0) {
            failed_ = Problem(failure.noSpace ? "no space left on the device" : failure.text);
            return false;
        }
        bytes += n;
        size -= n;
    }
    return true;
}

void OutputTarget::WriteAll(const void* data, std::size_t size) {
    if (!TryWrite(data, size))
        throw HostError(failed_);
}

bool OutputTarget::Seek(std::int64_t position) {
    if (stream_) {
        failed_ = Problem("a stream cannot go back");
        return false;
    }
    sys::Failure failure;
    if (!sys::Seek(fd_, base_ + position, failure)) {
        failed_ = Problem(failure.text);
        return false;
    }
    return true;
}

std::int64_t OutputTarget::Position() const {
    // sys::Position gives 0 when it cannot tell, which with a base_ of 100 would come out as -100.
    return std::max<std::int64_t>(sys::Position(fd_) - base_, 0);
}

void OutputTarget::Commit() {
    if (fd_ >= 0 && ownsDescriptor_) {
        const int fd = fd_;
        // Cleared before the close, so that the destructor does not close the same number again
        // when this throws.
        fd_ = -1;
        sys::Failure failure;
        if (!sys::Close(fd, failure))
            throw HostError(
                Problem(failure.noSpace ? "no space left on the device" : failure.text));
    }
    if (temp_.empty())
        return;
    InterruptBlock block;
    sys::Failure failure;
    const auto replace = clobber_ == Clobber::Refuse ? sys::Replace::Never : sys::Replace::Existing;
    if (!sys::MoveIntoPlace(temp_, final_, replace, failure)) {
        if (failure.exists && replace == sys::Replace::Never)
            throw HostError("cannot write " + name_ +
                            ": a file of that name appeared while the output was written "
                            "(--no-clobber); it is left as it is");
        throw HostError(Problem(failure.text));
    }
    // Set only after the move succeeded; each throw above leaves it false, and the destructor then
    // removes the temporary.
    committed_ = true;
    KeepOnInterrupt();
}

bool SameFile(const std::string& a, const std::string& b) {
    return sys::SameFile(a, b);
}

} // namespace varnel::host
