// Running quillon on POSIX systems, and the pseudo-terminal.
#include "CommandFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

// Starts the quillon program that sits beside the test binary, with its output sent to files, a
// caller's descriptors or a pseudo-terminal, and turns its end into a CommandResult. The Start
// variants both go through Spawn, and the StartedCommand they return is handed to Wait, which
// reaps it. RunReading instead starts and reaps by itself while it reads another descriptor. A
// PseudoTerminal must outlive the command that writes to it, since Wait drains it after the exit.
extern char** environ;

namespace varnel::host {

PseudoTerminal::PseudoTerminal(Mode mode) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    device_ = ptsname(master_);
    // Kept open for the object's lifetime: with no device side open, the master would report a
    // hang-up after the program exits, and the poll loop in DrainAfterExit would keep waking with
    // nothing to read.
    device_fd_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
    // Non-blocking, so that Drain returns once the terminal is empty instead of waiting for more
    // output.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (mode == Mode::Raw) {
        termios settings{};
        tcgetattr(device_fd_, &settings);
        cfmakeraw(&settings);
        tcsetattr(device_fd_, TCSANOW, &settings);
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (device_fd_ >= 0)
        close(device_fd_);
    if (master_ >= 0)
        close(master_);
}

std::string PseudoTerminal::Drain() {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

std::string PseudoTerminal::DrainAfterExit() {
    // The kernel hands a terminal's output to the other side a little later than the write, so
    // a program's last words may arrive after it has exited: wait until nothing more comes.
    std::string text = Drain();
    pollfd ready{master_, POLLIN, 0};
    // Each arrival restarts the 250 ms wait, so only a full quiet interval ends the loop.
    while (poll(&ready, 1, 250) > 0)
        text += Drain();
    return text;
}

namespace {

// A negative in leaves the child with the test's own standard input; a negative out sends standard
// output to outPath. On failure the returned pid is -1, which Wait and RunReading check for.
StartedCommand Spawn(const std::vector<std::string>& arguments, const std::string& outPath,
                     const std::string& errPath, bool terminal, int in, int out) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quillon").string();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of words, which must stay unchanged until posix_spawn
    // has returned.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    // A terminal device already exists, so it is neither created nor truncated, and O_NOCTTY keeps
    // it from becoming the child's controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                     terminal ? O_WRONLY | O_NOCTTY : O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t interrupts;
    sigemptyset(&interrupts);
    // Ignored signals stay ignored across an exec, so these are reset to their defaults; otherwise
    // the child's behaviour would depend on how the test itself was launched.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&interrupts, signal);
    posix_spawnattr_setsigdefault(&attributes, &interrupts);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    StartedCommand started;
    if (posix_spawn(&started.pid, program.c_str(), &actions, &attributes, argv.data(), environ) !=
        0) {
        ADD_FAILURE() << "cannot run " << program;
        started.pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

} // namespace

StartedCommand CommandTest::Start(const std::vector<std::string>& arguments,
                                  PseudoTerminal* terminal) const {
    return Spawn(arguments, Path("stdout.txt"),
                 terminal ? terminal->DevicePath() : Path("stderr.txt"), terminal != nullptr, -1,
                 -1);
}

StartedCommand CommandTest::StartOn(const std::vector<std::string>& arguments, int in,
                                    int out) const {
    return Spawn(arguments, Path("stdout.txt"), Path("stderr.txt"), false, in, out);
}

CommandResult CommandTest::Wait(StartedCommand command, PseudoTerminal* terminal) const {
    CommandResult result;
    if (command.pid < 0)
        return result;
    int status = 0;
    waitpid(command.pid, &status, 0);
    // A signal death is reported the way a shell does it: SIGTERM, 15, gives 128 + 15 = 143.
    result = Collected(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    // With a terminal the child's standard error went to the device and not to stderr.txt, so the
    // text comes from there.
    if (terminal)
        result.err = terminal->DrainAfterExit();
    return result;
}

// The descriptor must be non-blocking, or the inner read loop would stall and the exit would go
// unnoticed.
CommandResult CommandTest::RunReading(const std::vector<std::string>& arguments, int fd,
                                      std::string& collected) const {
    const StartedCommand started = Start(arguments);
    CommandResult result;
    if (started.pid < 0)
        return result;
    char buffer[65536];
    int status = 0;
    for (bool ended = false; !ended;) {
        // Checked before reading, so that one more read pass follows the exit and picks up what
        // was written just before it.
        ended = waitpid(started.pid, &status, WNOHANG) == started.pid;
        bool got = false;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0; got = true)
            collected.append(buffer, static_cast<std::size_t>(n));
        if (!ended && !got)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Collected(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace varnel::host
