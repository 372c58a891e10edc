/*
 * Answers the host's questions about paths, files, terminals and arguments with POSIX calls. Paths
 * and arguments pass through without conversion. Both status functions make their own stat call
 * and hand the result to Status, which reads errno, so no other call may come between.
 */
#include "HostSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace varnel::host {

namespace {

FileStatus Status(int result, const struct stat& st) {
    FileStatus status;
    if (result != 0) {
        // A missing file is an ordinary answer and leaves the error empty; a refused permission
        // gives Other with the system's text.
        if (errno != ENOENT)
            status.error = std::strerror(errno);
        status.type = errno == ENOENT ? FileType::Missing : FileType::Other;
        return status;
    }
    status.type = S_ISDIR(st.st_mode)   ? FileType::Folder
                  : S_ISREG(st.st_mode) ? FileType::Regular
                                        : FileType::Other;
    return status;
}

} // namespace

std::filesystem::path FilePath(const std::string& utf8) {
    return utf8;
}

std::string Utf8Path(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

FileStatus StatusOf(const std::string& path) {
    struct stat st {};
    const int result = stat(path.c_str(), &st);
    return Status(result, st);
}

FileStatus StatusOfStandardInput() {
    struct stat st {};
    const int result = fstat(STDIN_FILENO, &st);
    return Status(result, st);
}

const char* StreamOutputs() {
    return "standard output, a FIFO or a device";
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

std::FILE* StandardInputBinary() {
    return stdin;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void SetEnvironment(const char* name, const char* value) {
    // The 1 replaces a value that is already set.
    setenv(name, value, 1);
}

} // namespace varnel::host
