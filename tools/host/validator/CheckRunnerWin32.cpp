// The Windows runner: each check in a child started with CreateProcessW from this program's own
// file, terminated when it runs past its timeout. Not in a job object: under wine the first
// program that needs the desktop starts its process, which a job would take down with the
// child, leaving the next check a desktop whose window is gone.
#include "ChildProcess.h"
#include "ChildProtocol.h"
#include "WindowsText.h"
#include "Workbench.h"

#include "WindowsApi.h"

#include <chrono>
#include <memory>

namespace varnel::validate {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// One argument as the C runtime's command-line parser splits it again: quotes around it when
// needed, backslashes doubled only where they precede a quote.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        for (; i < argument.size() && argument[i] == L'\\'; ++i)
            ++backslashes;
        if (i == argument.size()) {
            quoted.append(2 * backslashes, L'\\');
            break;
        }
        if (argument[i] == L'"')
            quoted.append(2 * backslashes + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted.push_back(argument[i]);
    }
    quoted.push_back(L'"');
    return quoted;
}

std::wstring OwnFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(2 * path.size());
    }
}

std::string LastError(const char* what) {
    return Format("%s: Windows error %lu", what, static_cast<unsigned long>(GetLastError()));
}

// The exception that ended a process, from its exit code.
std::string ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_STACK_OVERFLOW:
        return "EXCEPTION_STACK_OVERFLOW";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_IN_PAGE_ERROR:
        return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC0000374:
        return "STATUS_HEAP_CORRUPTION";
    case 0xC0000409:
        return "STATUS_STACK_BUFFER_OVERRUN";
    default:
        return Format("exception 0x%08lX", static_cast<unsigned long>(code));
    }
}

// NTSTATUS error codes (0xC...) are what a process that died of an exception exits with.
bool IsExceptionCode(DWORD code) {
    return (code & 0xF0000000u) == 0xC0000000u;
}

// An unhandled exception ends the child at once with its code as the exit code, instead of
// starting a debugger or showing a dialog that nobody answers.
LONG WINAPI EndOnUnhandledException(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

struct ChildProcess::System {
    Handle output;  // the reading end of the child's pipe
    Handle process; // the child
};

ChildProcess::ChildProcess() : system_(std::make_unique<System>()) {}

ChildProcess::~ChildProcess() {
    if (system_->process && WaitForSingleObject(system_->process.get(), 0) != WAIT_OBJECT_0) {
        TerminateProcess(system_->process.get(), 1);
        WaitForSingleObject(system_->process.get(), INFINITE);
    }
}

std::string ChildProcess::Start(const ChildLaunch& launch) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readRaw = nullptr;
    HANDLE writeRaw = nullptr;
    if (!CreatePipe(&readRaw, &writeRaw, &inheritable, 0))
        return LastError("cannot create a pipe");
    system_->output.reset(readRaw);
    Handle writeEnd(writeRaw);
    SetHandleInformation(readRaw, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = Quoted(OwnFile());
    for (const std::string& argument : launch.arguments)
        commandLine += L" " + Quoted(host::WideFromUtf8(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeRaw;
    startup.hStdError = writeRaw;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return LastError("cannot start the check's process");
    system_->process.reset(process.hProcess);
    CloseHandle(process.hThread);
    return {}; // the child holds the only writing end now
}

bool ChildProcess::Read(Clock::time_point deadline, const Consume& consume) {
    bool exited = false;
    // Polled rather than read in a blocking call: a process the child started may hold the pipe
    // open after the child has ended, so its end of file is no signal to stop.
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(system_->output.get(), nullptr, 0, nullptr, &available, nullptr))
            return true; // every writer has gone, and what they wrote has been read
        if (available > 0) {
            char chunk[4096];
            DWORD n = 0;
            if (!ReadFile(system_->output.get(), chunk, std::min<DWORD>(available, sizeof chunk),
                          &n, nullptr) ||
                n == 0)
                return true;
            consume(chunk, n);
            continue;
        }
        if (exited)
            return true; // all it wrote before it ended has been read
        if (WaitForSingleObject(system_->process.get(), 10) == WAIT_OBJECT_0) {
            exited = true;
            continue;
        }
        if (Clock::now() >= deadline)
            return false;
    }
}

void ChildProcess::Kill() {
    TerminateProcess(system_->process.get(), 1);
}

ChildEnd ChildProcess::Wait() {
    WaitForSingleObject(system_->process.get(), INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(system_->process.get(), &status);
    if (IsExceptionCode(status))
        return {ExceptionName(status), 0};
    return {"", static_cast<unsigned long>(status)};
}

// The hooks that count the render thread's calls are part of this program (RealtimeHooksWin32),
// so there is nothing to preload.
CallCounting RenderThreadCounting() {
    return {};
}

int RunCheckInChild(const CheckInfo& check, const CheckContext& context) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnUnhandledException);
    return RunAndReport(check, context);
}

} // namespace varnel::validate
