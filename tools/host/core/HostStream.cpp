/*
 * Lets a module read and write state through a C function table, over memory, borrowed bytes or a
 * file. A call enters one of the table's lambdas, which finds the C++ object with From and
 * forwards to its virtual Read or Write. A short read still delivers what there is and returns
 * kFalse. MemoryStream uses one position for both directions, so reading back what was written
 * needs Rewind first.
 */
#include "HostStream.h"

#include "HostSystem.h"
#include "ModuleLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace varnel::host {

namespace {

std::int32_t QueryInterface(VarnelStream*, const void*, void** object) {
    if (object)
        *object = nullptr;
    return static_cast<std::int32_t>(0x80004002u); // no such interface
}

// The count is constant and Release deletes nothing: the stream's lifetime belongs to the C++ code
// that made it.
std::uint32_t AddRef(VarnelStream*) {
    return 1;
}

std::uint32_t Release(VarnelStream*) {
    return 1;
}

} // namespace

HostStream::HostStream() {
    // One table serves all streams, as nothing in it depends on an instance.
    static const VarnelStreamOps operations = {
        QueryInterface,
        AddRef,
        Release,
        [](VarnelStream* self, void* pv, std::uint32_t cb, std::uint32_t* read) {
            return From(self).Read(pv, cb, read);
        },
        [](VarnelStream* self, const void* pv, std::uint32_t cb, std::uint32_t* written) {
            return From(self).Write(pv, cb, written);
        },
    };
    shell_.raw.Ops = &operations;
    shell_.owner = this;
}

HostStream& HostStream::From(VarnelStream* self) {
    // The cast below turns a pointer to raw into one to its Shell, which holds only while raw is
    // the first member.
    static_assert(offsetof(Shell, raw) == 0);
    return *reinterpret_cast<Shell*>(self)->owner;
}

std::int32_t MemoryStream::Read(void* data, std::uint32_t size, std::uint32_t* done) {
    if (done)
        *done = 0;
    if (failing_)
        return kFail;
    // The clamp gives 0 when the position lies past the end. Asking for 8 bytes at position 6 of
    // 10 delivers 4 and returns kFalse.
    const std::size_t available = bytes_.size() - std::min(position_, bytes_.size());
    const std::size_t count = std::min<std::size_t>(size, available);
    if (count > 0)
        std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    if (done)
        *done = static_cast<std::uint32_t>(count);
    return count == size ? kOk : kFalse;
}

std::int32_t SpanStream::Read(void* data, std::uint32_t size, std::uint32_t* done) {
    // The position grows only by what was delivered, so it cannot pass the end and needs no clamp.
    const std::size_t count = std::min<std::size_t>(size, bytes_.size() - position_);
    if (count > 0)
        std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    if (done)
        *done = static_cast<std::uint32_t>(count);
    return count == size ? kOk : kFalse;
}

std::int32_t SpanStream::Write(const void*, std::uint32_t, std::uint32_t* done) {
    if (done)
        *done = 0;
    return kFail;
}

std::int32_t MemoryStream::Write(const void* data, std::uint32_t size, std::uint32_t* done) {
    if (done)
        *done = 0;
    if (failing_)
        return kFail;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A position past the end first fills the gap with zeros.
    if (position_ > bytes_.size())
        bytes_.resize(position_);
    // Bytes up to the old end are replaced and the rest appended: 5 bytes at position 7 of 10
    // replace 3, append 2 and leave 12.
    const std::size_t overlap = std::min<std::size_t>(size, bytes_.size() - position_);
    std::copy(bytes, bytes + overlap, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    bytes_.insert(bytes_.end(), bytes + overlap, bytes + size);
    position_ += size;
    if (done)
        *done = size;
    return kOk;
}

FileStream::FileStream(const std::string& path, Mode mode)
    : file_(OpenFile(path, mode == Mode::Read ? "rb" : "wb")) {
    if (!file_)
        throw HostError("cannot open " + path + ": " + std::strerror(errno));
}

std::int32_t FileStream::Read(void* data, std::uint32_t size, std::uint32_t* done) {
    const std::size_t count = file_ ? std::fread(data, 1, size, file_.get()) : 0;
    if (done)
        *done = static_cast<std::uint32_t>(count);
    // A short count alone may just be the end of the file; only a stream error is a failure.
    if (file_ && std::ferror(file_.get()))
        return kFail;
    return count == size ? kOk : kFalse;
}

std::int32_t FileStream::Write(const void* data, std::uint32_t size, std::uint32_t* done) {
    const std::size_t count = file_ ? std::fwrite(data, 1, size, file_.get()) : 0;
    if (done)
        *done = static_cast<std::uint32_t>(count);
    if (count != size) {
        // Stays set, so Close reports the loss even if later writes succeed.
        failed_ = true;
        return kFail;
    }
    return kOk;
}

// Call this before destruction to learn of a late failure, since the deleter ignores what fclose
// returns. A repeated call gives the same answer.
bool FileStream::Close() {
    if (!file_)
        return !failed_;
    // Released first so that the deleter cannot close the file a second time.
    std::FILE* file = file_.release();
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    failed_ = failed_ || !flushed || !closed;
    return !failed_;
}

} // namespace varnel::host
