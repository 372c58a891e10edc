// Every command that writes a file goes through one output target: each kind of output gets what
// it is meant to get, no node that was there is removed or changes type, an old file survives
// every failure, and standard output carries nothing but the data.
#include "CommandFixture.h"

#include <sndfile.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

namespace varnel::host {
namespace {

using OutputTarget = CommandTest;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike to the caller.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Opening truncates whatever the file held, and the temporary stream is flushed and closed at the
// end of the statement, so the bytes can be read back as soon as this returns.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// An empty part is found in every text, so a case with no message asks nothing of stderr.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// lstat does not follow a symlink, so a link counts as a link and its replacement by a regular
// file shows up. A path with nothing there gives 0, which equals no file type, so a removed node
// shows up too.
mode_t FileType(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A tmpfs of a few pages in the test's folder, filled to the last byte but for the files put
// there first; unmounted however the test ends. Mounting needs root.
class FullDisk {
public:
    // The folder comes first, since a mount needs an existing directory to sit on. A failed mount
    // is not an error here: the reason is kept for the message of the skipped case.
    explicit FullDisk(std::string folder) : folder_(std::move(folder)) {
        std::filesystem::create_directory(folder_);
        mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_)
            why_ = std::strerror(errno);
    }
    ~FullDisk() { Unmount(); }
    // MNT_DETACH takes the mount out of the tree at once, even if something in it is still open.
    // Clearing the flag makes a second call, such as the destructor's after an explicit one, do
    // nothing.
    void Unmount() {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    // A copy would unmount the same folder a second time.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    // Call this only when mounted: otherwise the folder is an ordinary directory, and the loops
    // would fill the disk that holds it.
    void Fill() const {
        const int fd = open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Blocks of 4096 bytes go first for speed, until a write no longer returns a positive
        // count. Single bytes then take up any room that is left.
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

// What each command writes, and how its output is checked: the reference is what it writes to a
// new file, and a stream of a render is its WAV with the length left open, so sound is compared
// as samples.
struct Command {
    const char* name;
    std::vector<std::string> arguments; // -o OUTPUT follows for render and snapshot
    // True puts the output after -o; false makes it the last plain argument, as in "state save
    // --set Gain=90 OUTPUT".
    bool outputOption;
    // True compares decoded samples, false compares the bytes of the files.
    bool sound;
    const char* file; // a name of the kind it writes
};

const std::vector<std::string> kTransparent = {"--set", "Dry/Wet=0", "--set", "Gain=127"};

// Works on a copy of the arguments, so one Command serves the reference run and every case after
// it.
std::vector<std::string> WithOutput(const Command& command, const std::string& output) {
    std::vector<std::string> arguments = command.arguments;
    if (command.outputOption)
        arguments.insert(arguments.end(), {"-o", output});
    else
        arguments.push_back(output);
    return arguments;
}

// For each command a reference is made first, then every case prepares its node, notes what the
// folder holds, runs the command and checks the folder, the messages and the data. The cases share
// one folder, which is emptied only after the last of them, so the nodes of earlier cases are
// watched during later ones as well.
TEST_F(OutputTarget, EveryCommandWritesEachKindOfOutputAsWhatItIs) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
    std::vector<std::string> render = {"render", Path("in.wav")};
    render.insert(render.end(), kTransparent.begin(), kTransparent.end());
    const Command commands[] = {
        {"render", render, true, true, "x.wav"},
        {"state save", {"state", "save", "--set", "Gain=90"}, false, false, "x.state"},
        {"snapshot", {"snapshot", "--set", "Gain=90"}, true, false, "x.png"},
    };
    // Making a device node takes root; without it those cases return an empty path and are
    // skipped.
    const bool root = geteuid() == 0;

    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        // What the command writes into a new file: the reference for every other kind.
        const std::string reference = Path(std::string("reference-") + command.file);
        const CommandResult made = Run(WithOutput(command, reference));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const std::string expected = ReadBytes(reference);
        const std::vector<float> samples =
            command.sound ? ReadSound(reference).samples : std::vector<float>{};
        // The samples must be equal exactly, with no tolerance. They pass through a file because
        // ReadSound takes a path.
        auto sameData = [&](const std::string& bytes) {
            if (!command.sound)
                return bytes == expected;
            WriteBytes(Path("decoded.wav"), bytes);
            return ReadSound(Path("decoded.wav")).samples == samples;
        };

        // Written asks for exit code 0 and the right data, Discarded for exit code 0 alone with
        // nothing to compare, Refused and Failed for exit code 1, and Interrupted for the code of
        // a SIGTERM.
        enum class Outcome { Written, Refused, Failed, Interrupted, Discarded };
        struct Case {
            const char* what;
            std::function<std::string()> prepare; // "" when it cannot be made here
            Outcome outcome;
            std::string message;         // in stderr
            std::string writtenTo = "";  // a file that must then hold the data
            std::string keptIntact = ""; // a file whose bytes must be the same after
        };
        // Raw, because a terminal that processes its output may turn a newline into two
        // characters, and the bytes would no longer match.
        PseudoTerminal terminal(PseudoTerminal::Mode::Raw);
        FullDisk disk(OutPath("full"));
        const std::string name = command.file;
        const std::vector<Case> cases = {
            {"existing file",
             [&] {
                 WriteBytes(OutPath(name), "old");
                 chmod(OutPath(name).c_str(), 0640); // kept: the file is replaced, not remade
                 return OutPath(name);
             },
             Outcome::Written, "", OutPath(name)},
            {"symlink: its file is replaced, the link kept",
             [&] {
                 WriteBytes(Path("target-" + name), "old");
                 symlink(Path("target-" + name).c_str(), OutPath("link-" + name).c_str());
                 return OutPath("link-" + name);
             },
             Outcome::Written, "", Path("target-" + name)},
            {"FIFO with a reader",
             [&] {
                 mkfifo(OutPath("fifo-" + name).c_str(), 0600);
                 return OutPath("fifo-" + name);
             },
             Outcome::Written, ""},
            {"FIFO without a reader: waits for one until interrupted",
             [&] {
                 mkfifo(OutPath("lonely-" + name).c_str(), 0600);
                 return OutPath("lonely-" + name);
             },
             Outcome::Interrupted, ""},
            {"character device", [&] { return terminal.DevicePath(); }, Outcome::Written, ""},
            {"a null device node",
             [&] {
                 return root && mknod(OutPath("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0
                            ? OutPath("null")
                            : std::string();
             },
             Outcome::Discarded, ""},
            {"write error: a full device node",
             [&] {
                 // On Linux, device 1:7 opens normally but fails every write for lack of space, so
                 // the error comes while writing and not on opening.
                 return root && mknod(OutPath("full-device").c_str(), S_IFCHR | 0600,
                                      makedev(1, 7)) == 0
                            ? OutPath("full-device")
                            : std::string();
             },
             Outcome::Failed, "no space left on the device"},
            {"standard output, a file", [] { return std::string("-"); }, Outcome::Written, "",
             Path("stdout.txt")},
            {"a link to a descriptor, as /dev/stdout is",
             [&] {
                 // /proc/self is resolved by the process that opens the link, so this leads to the
                 // command's own standard output, not to the test's.
                 symlink("/proc/self/fd/1", OutPath("stdout-" + name).c_str());
                 return OutPath("stdout-" + name);
             },
             Outcome::Written, "", Path("stdout.txt")},
            {"disk full: the old file stays",
             [&] {
                 if (!disk.Mounted())
                     return std::string();
                 // The old file has to be written before the disk is filled, while there is still
                 // room for it.
                 WriteBytes(OutPath("full/" + name), "old");
                 disk.Fill();
                 return OutPath("full/" + name);
             },
             Outcome::Failed, "no space left on the device; ", "", OutPath("full/" + name)},
            {"folder",
             [&] {
                 std::filesystem::create_directory(OutPath("folder-" + name));
                 return OutPath("folder-" + name);
             },
             Outcome::Refused, "is a folder"},
            {"socket",
             [&] {
                 const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                 // The address starts zeroed and the copy leaves its last byte alone, so the path
                 // always ends in a zero.
                 sockaddr_un address{};
                 address.sun_family = AF_UNIX;
                 std::strncpy(address.sun_path, OutPath("socket-" + name).c_str(),
                              sizeof address.sun_path - 1);
                 bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
                 // Closing the descriptor leaves the socket's node in the folder, which is all
                 // this case needs.
                 close(fd);
                 return OutPath("socket-" + name);
             },
             Outcome::Refused, "not a regular file"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string output = c.prepare();
            if (output.empty()) {
                // A name that starts with "disk" was skipped for want of the mount, any other for
                // want of a device node.
                std::printf("[ SKIPPED  ] %s, %s: %s\n", command.name, c.what,
                            std::string(c.what).rfind("disk", 0) == 0
                                ? ("cannot mount a tmpfs: " + disk.Why()).c_str()
                                : "making a device node needs root");
                continue;
            }
            // Every node there before, and its type: none may go or change.
            std::map<std::string, mode_t> before;
            // Taken after prepare, so the output node itself is among those watched.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(OutPath("")))
                before[entry.path().string()] = FileType(entry.path().string());
            const std::string intact = c.keptIntact.empty() ? "" : ReadBytes(c.keptIntact);

            const std::vector<std::string> arguments = WithOutput(command, output);
            CommandResult result;
            std::string streamed;
            if (std::string(c.what) == "FIFO with a reader") {
                // Opened without blocking, as a plain open would wait for a writer that has not
                // been started yet. With this end open, the command's own open finds a reader.
                const int reader = open(output.c_str(), O_RDONLY | O_NONBLOCK);
                result = RunReading(arguments, reader, streamed);
                close(reader);
            } else if (c.outcome == Outcome::Interrupted) {
                const StartedCommand started = Start(arguments);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                // With WNOHANG, 0 means the child is still running; a command that had given up or
                // finished would return its pid.
                EXPECT_EQ(waitpid(started.pid, nullptr, WNOHANG), 0) << "it did not wait";
                kill(started.pid, SIGTERM);
                result = Wait(started);
            } else if (output == terminal.DevicePath()) {
                result = RunReading(arguments, terminal.Master(), streamed);
            } else {
                result = Run(arguments);
            }

            // Only nodes that were there before are compared, so a command may add its output.
            for (const auto& [path, type] : before)
                EXPECT_EQ(FileType(path), type) << path << " was replaced or removed";
            if (!c.keptIntact.empty()) {
                EXPECT_EQ(ReadBytes(c.keptIntact), intact);
            }
            EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(OutPath(""))) {
                // rfind from position 0 is a test for a leading dot: ".x" gives 0 and fails,
                // "x.wav" gives npos.
                EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
                    << "a temporary is left: " << entry.path();
            }
            switch (c.outcome) {
            case Outcome::Written:
                ASSERT_EQ(result.exitCode, 0) << result.err;
                // Only the existing file was given a mode of its own. The mask drops the type
                // bits, so 0100640 becomes 0640.
                if (output == OutPath(name)) {
                    struct stat st {};
                    stat(output.c_str(), &st);
                    EXPECT_EQ(st.st_mode & 07777, 0640u);
                }
                // Without a file to look in, the data is what was read from the FIFO or the
                // terminal while the command ran.
                EXPECT_TRUE(sameData(c.writtenTo.empty() ? streamed : ReadBytes(c.writtenTo)));
                // The "wrote" message is required only of commands that take -o.
                EXPECT_TRUE(Contains(result.err, "wrote ") || !command.outputOption) << result.err;
                if (c.writtenTo != Path("stdout.txt")) {
                    EXPECT_EQ(result.out, "") << "standard output carries only the data";
                }
                break;
            case Outcome::Discarded:
                EXPECT_EQ(result.exitCode, 0) << result.err;
                EXPECT_EQ(result.out, "");
                break;
            case Outcome::Refused:
            case Outcome::Failed:
                EXPECT_EQ(result.exitCode, 1) << result.err;
                EXPECT_EQ(result.out, "");
                break;
            case Outcome::Interrupted:
                // SIGTERM is 15, so the expected code is 143, as a shell reports a process ended
                // by that signal.
                EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
                break;
            }
        }
        // Whatever happened, the folder is emptied for the next command.
        disk.Unmount();
        // The unmount goes first because a directory with a mount on it cannot be removed. The
        // error code keeps a failed removal from throwing and ending the test.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(OutPath("")))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

} // namespace
} // namespace varnel::host
