#pragma once

#include "varnel/plugin.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace varnel::host {

// A stream object as a host hands it to SaveRestoreState: the first five slots of a COM stream.
class HostStream {
public:
    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kFalse = 1; // fewer bytes than asked
    static constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);

    HostStream();
    virtual ~HostStream() = default;
    HostStream(const HostStream&) = delete;
    HostStream& operator=(const HostStream&) = delete;

    VarnelStream* Raw() { return &shell_.raw; }

    virtual std::int32_t Read(void* data, std::uint32_t size, std::uint32_t* done) = 0;
    virtual std::int32_t Write(const void* data, std::uint32_t size, std::uint32_t* done) = 0;

private:
    struct Shell {
        VarnelStream raw{};
        HostStream* owner = nullptr;
    };
    static HostStream& From(VarnelStream* self);
    Shell shell_;
};

// A stream over bytes in memory. For tests it can deliver at most a given number of bytes in
// all (a short read) or fail every call.
class MemoryStream final : public HostStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::int32_t Read(void* data, std::uint32_t size, std::uint32_t* done) override;
    std::int32_t Write(const void* data, std::uint32_t size, std::uint32_t* done) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    void Rewind() { position_ = 0; }
    void SetFailing(bool failing) { failing_ = failing; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failing_ = false;
};

// A stream that reads borrowed bytes and takes no writes; it allocates nothing, so a state can
// be restored from it on an audio thread.
class SpanStream final : public HostStream {
public:
    explicit SpanStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::int32_t Read(void* data, std::uint32_t size, std::uint32_t* done) override;
    std::int32_t Write(const void* data, std::uint32_t size, std::uint32_t* done) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A stream over a file, opened for reading or for writing. Throws HostError when the file
// cannot be opened; Write reports a failure instead of losing bytes silently.
class FileStream final : public HostStream {
public:
    enum class Mode { Read, Write };
    FileStream(const std::string& path, Mode mode);

    std::int32_t Read(void* data, std::uint32_t size, std::uint32_t* done) override;
    std::int32_t Write(const void* data, std::uint32_t size, std::uint32_t* done) override;

    // Flushes and closes; false when anything written did not reach the file.
    bool Close();
    bool Failed() const { return failed_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool failed_ = false;
};

} // namespace varnel::host
