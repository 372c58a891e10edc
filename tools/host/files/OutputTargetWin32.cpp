// The Windows side of OutputTarget: wide-character calls, a temporary opened so that an
// interrupt can delete it while it is open, and MoveFileEx for the replacement.
#include "OutputSystem.h"

#include "Interrupts.h"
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

namespace varnel::host::output_system {

namespace {

// The default argument is evaluated at the call, so a bare FailureOf() has to follow the failed
// call directly, before another one replaces the error code.
Failure FailureOf(DWORD code = GetLastError()) {
    Failure failure;
    failure.text = SystemErrorText(code);
    failure.noSpace = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
    failure.exists = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    return failure;
}

// The C runtime's calls set errno.
Failure FailureOfErrno() {
    Failure failure;
    failure.text = std::strerror(errno);
    // exists stays false here: the calls that can find a file in the way, CreateFileW and
    // MoveFileExW, report through FailureOf.
    failure.noSpace = errno == ENOSPC;
    return failure;
}

// The DOS devices that every folder seems to hold (NUL, CON, COM1, LPT1, ... with or without an
// extension), and the paths of the device namespace (\\.\...).
bool IsDevicePath(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"//./", 0) == 0)
        return true;
    std::wstring name = std::filesystem::path(path).filename().wstring();
    // Cut at the first dot, since an extension does not stop a name from being a device:
    // C:\audio\nul.tar.gz gives "nul", then "NUL", and matches.
    name = name.substr(0, name.find(L'.'));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    for (const wchar_t* device : {L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"})
        if (name == device)
            return true;
    // COM1 to COM9 and LPT1 to LPT9: COM10 fails on its length, COM0 on its digit.
    return name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

// What device and inode are on POSIX. The two index halves identify a file only within its volume,
// so all three are compared.
struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId&) const = default;
};

bool IdOfHandle(HANDLE handle, FileId& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    // A pipe or a console has no file index; refusing it here makes IsStandardOutputPath false for
    // every path when standard output is not a file on disk.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

HANDLE OpenForQuery(const std::wstring& path) {
    // Access 0 asks for attributes only, so a file that another program holds open can still be
    // queried. Backup semantics are needed to open a folder, and without
    // FILE_FLAG_OPEN_REPARSE_POINT the open follows links.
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

} // namespace

Node Inspect(const std::string& path) {
    Node node;
    std::wstring final = WideFromUtf8(path);
    // Decided by name alone, before the file system is asked, so a device never reaches the
    // replace-by-temporary path.
    if (IsDevicePath(final)) {
        node.kind = NodeKind::Stream;
        return node;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(final.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        // A missing parent folder gives ERROR_PATH_NOT_FOUND instead, which stays Unknown, and the
        // target is refused with the system's reason.
        if (code != ERROR_FILE_NOT_FOUND) {
            node.why = FailureOf(code);
            return node;
        }
        node.kind = NodeKind::Missing;
        node.final = path;
        return node;
    }
    bool exists = true;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: the file it ends at is replaced, and the link kept.
        const HANDLE handle = OpenForQuery(final);
        if (handle != INVALID_HANDLE_VALUE) {
            std::wstring target(MAX_PATH, L'\0');
            DWORD n = GetFinalPathNameByHandleW(handle, target.data(),
                                                static_cast<DWORD>(target.size()), 0);
            // When the buffer is too small the result is the size needed, terminator included; on
            // success it is the length without it. A 300-character path first returns 301, the
            // buffer grows to that, and the second call returns 300, which passes the check below.
            if (n >= target.size()) {
                target.resize(n);
                n = GetFinalPathNameByHandleW(handle, target.data(),
                                              static_cast<DWORD>(target.size()), 0);
            }
            if (n > 0 && n < target.size()) {
                target.resize(n);
                final = target;
                // The first query described the link itself; the folder and read-only checks below
                // must see the file it ends at.
                GetFileAttributesExW(final.c_str(), GetFileExInfoStandard, &data);
            }
            CloseHandle(handle);
        } else {
            exists = false; // a dangling link: the new file takes its place
        }
    }
    if (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        node.kind = NodeKind::Folder;
        return node;
    }
    node.kind = exists ? NodeKind::Regular : NodeKind::Missing;
    node.readOnly = exists && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    node.final = Utf8FromWide(final);
    return node;
}

int StandardOutputDescriptor() {
    const int fd = _fileno(stdout);
    // Audio is bytes: no newline translation.
    _setmode(fd, _O_BINARY);
    return fd;
}

DescriptorKind KindOf(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    // Succeeds only for a console, so NUL, also a character device, is not mistaken for a
    // terminal.
    if (GetConsoleMode(handle, &mode))
        return DescriptorKind::Terminal;
    if (GetFileType(handle) == FILE_TYPE_DISK && _lseeki64(fd, 0, SEEK_CUR) >= 0)
        return DescriptorKind::Seekable;
    return DescriptorKind::Stream;
}

// The append flag has no use here, as this Inspect never reports a Descriptor. Without _O_CREAT,
// nothing is created.
int OpenStream(const std::string& path, bool, Failure& failure) {
    const int fd = _wopen(WideFromUtf8(path).c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0)
        failure = FailureOfErrno();
    return fd;
}

// Same folder as the file, so that the replacement never crosses volumes. Opened with
// FILE_SHARE_DELETE, so that an interrupt can delete it while it is being written.
int CreateTemporary(const std::string& final, bool, std::string& path, Failure& failure) {
    const std::filesystem::path file(WideFromUtf8(final));
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : L".";
    std::random_device seed;
    std::mt19937 random(seed());
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // At most six digits: song.wav may become .song.wav.48213.
        const std::wstring suffix = std::to_wstring(random() % 1000000u);
        const std::wstring name =
            (folder / (L"." + file.filename().wstring() + L"." + suffix)).wstring();
        // Inside the loop, so each attempt releases it and a waiting interrupt can get in between
        // two attempts.
        InterruptBlock block;
        // CREATE_NEW fails when the name is taken, so a file already there is never opened or
        // overwritten.
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE | GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            // Only a taken name is worth another try; other errors, such as a denied folder, end
            // the search at once.
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            failure = FailureOf(code);
            return -1;
        }
        // On success the descriptor owns the handle, and _close closes both. On failure the handle
        // is still ours, and it is closed before the delete so that the file goes at once.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
        if (fd < 0) {
            failure = FailureOfErrno();
            CloseHandle(handle);
            DeleteFileW(name.c_str());
            return -1;
        }
        path = Utf8FromWide(name);
        // The result can be ignored: on Windows the slot is a string of any length, and the call
        // returns true.
        RemoveOnInterrupt(path.c_str());
        return fd;
    }
    failure.text = "no free temporary name beside it";
    return -1;
}

void RemoveTemporary(const std::string& path) {
    DeleteFileW(WideFromUtf8(path).c_str());
}

std::size_t WriteSome(int fd, const void* data, std::size_t size, Failure& failure) {
    // The count also comes back as an int, which 1 GiB fits. For 3 GiB, the first call offers 1
    // GiB, and the loop in TryWrite brings the rest.
    constexpr std::size_t kMaxWrite = 1u << 30; // _write takes an unsigned int
    const int n = _write(fd, data, static_cast<unsigned>(std::min(size, kMaxWrite)));
    if (n > 0)
        return static_cast<std::size_t>(n);
    failure = n == 0 ? Failure{"nothing was written", false, false} : FailureOfErrno();
    return 0;
}

bool Seek(int fd, std::int64_t position, Failure& failure) {
    if (_lseeki64(fd, position, SEEK_SET) >= 0)
        return true;
    failure = FailureOfErrno();
    return false;
}

std::int64_t Position(int fd) {
    const __int64 at = _lseeki64(fd, 0, SEEK_CUR);
    return at < 0 ? 0 : at;
}

bool Close(int fd, Failure& failure) {
    if (_close(fd) == 0)
        return true;
    failure = FailureOfErrno();
    return false;
}

bool MoveIntoPlace(const std::string& temporary, const std::string& final, Replace replace,
                   Failure& failure) {
    // Without MOVEFILE_REPLACE_EXISTING, a file already at final makes the move fail with an error
    // that FailureOf turns into exists, from which Commit words its --no-clobber message.
    // Write-through makes the call return only once the move is on disk.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (replace == Replace::Existing ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(final).c_str(), flags))
        return true;
    failure = FailureOf();
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    FileId first;
    FileId second;
    // Both lookups must succeed before the ids are compared; otherwise two missing paths, both
    // with all-zero ids, would count as the same file.
    return IdOfPath(WideFromUtf8(a), first) && IdOfPath(WideFromUtf8(b), second) && first == second;
}

bool IsStandardOutputPath(const std::string& path) {
    FileId out;
    FileId named;
    return IdOfHandle(GetStdHandle(STD_OUTPUT_HANDLE), out) &&
           IdOfPath(WideFromUtf8(path), named) && out == named;
}

} // namespace varnel::host::output_system
