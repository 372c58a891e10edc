// Running quillon.exe on Windows: its standard output and error into files, as on POSIX.
#include "CommandFixture.h"
#include "WindowsText.h"

#include "WindowsApi.h"

namespace varnel::host {

namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a quote
// doubled.
std::wstring Quoted(const std::wstring& argument) {
    // Backslashes are counted and held back, because how many to write depends on the character
    // that follows them.
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Two backslashes before a quote become 2 * 2 + 1 = 5, the last one escaping the quote;
        // before another character they stay two.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // The closing quote follows these, so they are doubled too: an argument ending in one
    // backslash ends in two, and the quote still closes it.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Empties or creates the file and gives a handle the child can inherit; on failure it returns
// INVALID_HANDLE_VALUE, which Launch checks before starting anything.
HANDLE Inheritable(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

namespace {

// Takes over out and err and closes them whether or not the start succeeds; in remains the
// caller's. On success the process handle passes to the result, for Wait to close.
StartedCommand Launch(const std::vector<std::string>& arguments, HANDLE in, HANDLE out, HANDLE err,
                      DWORD flags) {
    std::wstring self(MAX_PATH, L'\0');
    // Cuts the buffer to the length actually written, so that no trailing nulls end up in the
    // path.
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::wstring program = (std::filesystem::path(self).parent_path() / "quillon.exe");
    std::wstring line = Quoted(program);
    for (const std::string& argument : arguments)
        line += L" " + Quoted(WideFromUtf8(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    StartedCommand started;
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                       nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        started.process = process.hProcess;
    } else {
        ADD_FAILURE() << "cannot run quillon.exe: error " << GetLastError();
    }
    for (const HANDLE h : {out, err})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    return started;
}

} // namespace

// The terminal is ignored here: standard error goes to stderr.txt, where Wait's collected result
// finds it.
StartedCommand CommandTest::Start(const std::vector<std::string>& arguments,
                                  PseudoTerminal*) const {
    return Launch(arguments, GetStdHandle(STD_INPUT_HANDLE), Inheritable(Path("stdout.txt")),
                  Inheritable(Path("stderr.txt")), 0);
}

// On return feed is the writing end of the child's standard input, owned by the caller, even if
// the launch failed; it is null only when no pipe could be made.
StartedCommand CommandTest::StartFed(const std::vector<std::string>& arguments, void*& feed) const {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    feed = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    // A child holding a copy of the writing end would never see the end of its input after the
    // caller closes feed.
    SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0); // only the reading end is the child's
    // The new process group lets Interrupt aim its break event at this command alone, since the
    // group's id is the child's process id.
    const StartedCommand started =
        Launch(arguments, read, Inheritable(Path("stdout.txt")), Inheritable(Path("stderr.txt")),
               CREATE_NEW_PROCESS_GROUP);
    CloseHandle(read);
    feed = write;
    return started;
}

// Works for a command that leads its own group, as StartFed's does. True means it ended within ten
// seconds of the event; either way the handle stays open for Wait.
bool CommandTest::Interrupt(const StartedCommand& command) {
    constexpr DWORD kPatienceMs = 10000;
    if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetProcessId(command.process)) &&
        WaitForSingleObject(command.process, kPatienceMs) == WAIT_OBJECT_0)
        return true;
    // Unheard: ended otherwise, so that waiting for the command cannot hang the test.
    TerminateProcess(command.process, 1);
    return false;
}

// Closes the process handle, so a command can be waited for only once and not interrupted
// afterwards.
CommandResult CommandTest::Wait(StartedCommand command, PseudoTerminal*) const {
    if (command.process == nullptr)
        return {};
    WaitForSingleObject(command.process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(command.process, &code);
    CloseHandle(command.process);
    return Collected(static_cast<int>(code));
}

} // namespace varnel::host
