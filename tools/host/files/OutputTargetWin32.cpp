// The Windows side: wide-character calls, a temporary opened so that an interrupt can delete it
// while it is open, and MoveFileEx for the replacement.
#include "OutputTarget.h"

#include "Interrupts.h"
#include "ModuleLoader.h"
#include "WindowsText.h"

#include "WindowsApi.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <random>

namespace varnel::host {

namespace {

std::string ErrorText(DWORD code = GetLastError()) {
    return SystemErrorText(code);
}

// The DOS devices that every folder seems to hold (NUL, CON, COM1, LPT1, ... with or without an
// extension), and the paths of the device namespace (\\.\...).
bool IsDevicePath(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"//./", 0) == 0)
        return true;
    std::wstring name = std::filesystem::path(path).filename().wstring();
    name = name.substr(0, name.find(L'.'));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    for (const wchar_t* device : {L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"})
        if (name == device)
            return true;
    return name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId&) const = default;
};

bool IdOfHandle(HANDLE handle, FileId& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

HANDLE OpenForQuery(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Links followed.
bool IdOfPath(const std::wstring& path, FileId& id) {
    const HANDLE handle = OpenForQuery(path);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = IdOfHandle(handle, id);
    CloseHandle(handle);
    return ok;
}

enum class Kind { Stream, File, Refused };

struct Classified {
    Kind kind = Kind::Refused;
    bool exists = false;
    bool readOnly = false;
    std::wstring final; // for a file: the path that the replacement replaces or creates
    std::string why;    // for a refusal
};

Classified Classify(const std::string& path) {
    Classified c;
    if (path == OutputTarget::kStandardOutput || IsDevicePath(WideFromUtf8(path))) {
        c.kind = Kind::Stream;
        return c;
    }
    c.final = WideFromUtf8(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(c.final.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) {
            c.why = ErrorText(code);
            return c;
        }
        c.kind = Kind::File;
        return c;
    }
    c.exists = true;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: the file it ends at is replaced, and the link kept.
        const HANDLE handle = OpenForQuery(c.final);
        if (handle != INVALID_HANDLE_VALUE) {
            std::wstring target(MAX_PATH, L'\0');
            DWORD n = GetFinalPathNameByHandleW(handle, target.data(),
                                                static_cast<DWORD>(target.size()), 0);
            if (n >= target.size()) {
                target.resize(n);
                n = GetFinalPathNameByHandleW(handle, target.data(),
                                              static_cast<DWORD>(target.size()), 0);
            }
            if (n > 0 && n < target.size()) {
                target.resize(n);
                c.final = target;
                GetFileAttributesExW(c.final.c_str(), GetFileExInfoStandard, &data);
            }
            CloseHandle(handle);
        } else {
            c.exists = false; // a dangling link: the new file takes its place
        }
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        c.why = "is a folder";
        return c;
    }
    c.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    c.kind = Kind::File;
    return c;
}

struct Temporary {
    int fd = -1;
    std::wstring path;
};

// Same folder as the file, so that the replacement never crosses volumes. Opened with
// FILE_SHARE_DELETE, so that an interrupt can delete it while it is being written.
Temporary CreateTemporary(const std::string& name, const std::wstring& final) {
    const std::filesystem::path file(final);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : L".";
    std::random_device seed;
    std::mt19937 random(seed());
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::wstring suffix = std::to_wstring(random() % 1000000u);
        const std::wstring path =
            (folder / (L"." + file.filename().wstring() + L"." + suffix)).wstring();
        Temporary temp;
        InterruptBlock block;
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE | GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            throw HostError("cannot write " + name + ": " + ErrorText(code));
        }
        temp.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
        if (temp.fd < 0) {
            CloseHandle(handle);
            DeleteFileW(path.c_str());
            throw HostError("cannot write " + name + ": " + std::strerror(errno));
        }
        temp.path = path;
        RemoveOnInterrupt(Utf8FromWide(path).c_str());
        return temp;
    }
    throw HostError("cannot write " + name + ": no free temporary name beside it");
}

} // namespace

bool OutputTarget::IsStreamPath(const std::string& path) {
    return Classify(path).kind == Kind::Stream;
}

bool OutputTarget::IsStandardOutput(const std::string& path) {
    if (path == kStandardOutput)
        return true;
    FileId out;
    FileId named;
    return IdOfHandle(GetStdHandle(STD_OUTPUT_HANDLE), out) &&
           IdOfPath(WideFromUtf8(path), named) && out == named;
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
            // Audio is bytes: no newline translation.
            fd_ = _fileno(stdout);
            _setmode(fd_, _O_BINARY);
            ownsDescriptor_ = false;
            return;
        }
        fd_ = _wopen(WideFromUtf8(name_).c_str(), _O_WRONLY | _O_BINARY);
        if (fd_ < 0)
            throw HostError("cannot write " + name_ + ": " + std::strerror(errno));
        return;
    }
    if (c.exists && clobber == Clobber::Refuse)
        throw HostError("cannot write " + name_ + ": it exists (--no-clobber)");
    // The replacement would fail at the end, after all the work.
    if (c.exists && c.readOnly)
        throw HostError("cannot write " + name_ + ": the file is read-only");
    const Temporary temp = CreateTemporary(name_, c.final);
    fd_ = temp.fd;
    final_ = Utf8FromWide(c.final);
    temp_ = Utf8FromWide(temp.path);
}

OutputTarget::~OutputTarget() {
    Close();
    if (!temp_.empty() && !committed_) {
        InterruptBlock block;
        DeleteFileW(WideFromUtf8(temp_).c_str());
        KeepOnInterrupt();
    }
}

void OutputTarget::WriteAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    constexpr std::size_t kMaxWrite = 1u << 30; // _write takes an unsigned int
    while (size > 0) {
        const int n = _write(fd_, bytes, static_cast<unsigned>(std::min(size, kMaxWrite)));
        if (n <= 0)
            throw HostError("cannot write " + name_ + ": " + std::strerror(errno));
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool OutputTarget::Close() {
    if (fd_ < 0 || !ownsDescriptor_)
        return true;
    const int fd = fd_;
    fd_ = -1;
    return _close(fd) == 0;
}

void OutputTarget::Commit() {
    if (!Close())
        throw HostError("cannot write " + name_ + ": " + std::strerror(errno));
    if (temp_.empty())
        return;
    InterruptBlock block;
    if (!MoveFileExW(WideFromUtf8(temp_).c_str(), WideFromUtf8(final_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw HostError("cannot write " + name_ + ": " + ErrorText());
    committed_ = true;
    KeepOnInterrupt();
}

bool SameFile(const std::string& a, const std::string& b) {
    FileId first;
    FileId second;
    return IdOfPath(WideFromUtf8(a), first) && IdOfPath(WideFromUtf8(b), second) && first == second;
}

} // namespace varnel::host
