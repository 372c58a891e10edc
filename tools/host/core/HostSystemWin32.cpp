// The Windows side: wide-character calls on paths converted from UTF-8.
#include "HostSystem.h"
#include "WindowsText.h"

#include "WindowsApi.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdlib>

namespace varnel::host {

namespace {

// Sorts an open handle for both status functions. It leaves the handle open, so StatusOf closes
// its own while standard input stays usable.
FileStatus StatusOfHandle(HANDLE handle) {
    FileStatus status;
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle, &info)) {
            status.type = FileType::Other;
            status.error = SystemErrorText(GetLastError());
            return status;
        }
        status.type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileType::Folder
                                                                              : FileType::Regular;
        return status;
    }
    case FILE_TYPE_UNKNOWN:
        // GetFileType returns this value both for a failure and for a type it does not know, and
        // only the last error tells them apart. A failure, as from an invalid handle, counts as
        // Missing; the other case falls through to Other.
        if (GetLastError() != NO_ERROR) {
            status.type = FileType::Missing;
            return status;
        }
        [[fallthrough]];
    default:
        status.type = FileType::Other; // a pipe or a console
        return status;
    }
}

} // namespace

std::filesystem::path FilePath(const std::string& utf8) {
    return std::filesystem::path(WideFromUtf8(utf8));
}

std::string Utf8Path(const std::filesystem::path& path) {
    // On Windows the path holds wide characters; path.string() would convert them to the ANSI code
    // page and could lose some.
    return Utf8FromWide(path.c_str());
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

FileStatus StatusOf(const std::string& path) {
    // Opened for no access at all, which any file and (with backup semantics) any folder allows;
    // CreateFile follows links where the attribute calls would describe the link itself.
    const HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read at once, before another call can replace it.
        const DWORD code = GetLastError();
        FileStatus status;
        // For these two codes the status keeps its defaults, Missing and no error. Any other
        // failure, such as denied access, becomes Other with the reason.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            status.type = FileType::Other;
            status.error = SystemErrorText(code);
        }
        return status;
    }
    const FileStatus status = StatusOfHandle(handle);
    CloseHandle(handle);
    return status;
}

FileStatus StatusOfStandardInput() {
    return StatusOfHandle(GetStdHandle(STD_INPUT_HANDLE));
}

const char* StreamOutputs() {
    return "standard output or a device such as NUL";
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    // The call succeeds only for a console, so an error output sent to a file or pipe gives false;
    // the mode itself is not used.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::FILE* StandardInputBinary() {
    // In text mode the C runtime would turn CR LF into LF and take byte 0x1A for the end of the
    // input.
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // If the split fails, the narrow arguments are used as they came.
    if (wide == nullptr)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    // The pointers and their strings share one block, so a single call frees them, after the
    // copies are made.
    LocalFree(wide);
    return arguments;
}

void SetEnvironment(const char* name, const char* value) {
    // An empty value removes the variable here, while setenv on POSIX would keep it, empty.
    _putenv_s(name, value);
}

} // namespace varnel::host
