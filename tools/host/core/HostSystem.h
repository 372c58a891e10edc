#pragma once

// What the host needs of the operating system beyond standard C++: UTF-8 paths, what a path
// names, terminals and the program's arguments. HostSystem.cpp is the
// POSIX side, HostSystemWin32.cpp the Windows one, where the narrow C and C++ file functions
// take the ANSI code page rather than UTF-8.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace varnel::host {

// A UTF-8 path as the standard library's file functions take it.
std::filesystem::path FilePath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);
// fopen of a UTF-8 path; nullptr with errno set when it fails.
std::FILE* OpenFile(const std::string& path, const char* mode);

enum class FileType { Missing, Folder, Regular, Other };

struct FileStatus {
    FileType type = FileType::Missing;
    // Why the type could not be told (no permission to look, say); empty when it could.
    std::string error;
};

// Links followed.
FileStatus StatusOf(const std::string& path);
FileStatus StatusOfStandardInput();

bool StandardErrorIsTerminal();
// Standard input for bytes (Windows opens it for text).
std::FILE* StandardInputBinary();

// The outputs that take a stream (written as it comes, its length left open), for messages:
// standard output, and FIFOs and devices on POSIX, the DOS devices on Windows.
const char* StreamOutputs();

// The program's arguments in UTF-8 (Windows hands main() its ANSI code page). On Windows also
// the console set up to show UTF-8 text, and standard output and error in binary mode: lines end
// in "\n" as on every system, and audio written to standard output reaches it unchanged.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

void SetEnvironment(const char* name, const char* value);

} // namespace varnel::host
