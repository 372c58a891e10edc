// What quillon promises a user about their files and their ears: outputs written as what they
// are, inputs never overwritten, no leftovers after an interrupt, loud or broken inputs reported,
// and the habits of sox and ffmpeg (formats by name, bits, dither, names of values, exit codes).
#include "CommandFixture.h"

#include <sndfile.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include "WindowsApi.h"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

namespace varnel::host {
namespace {

using CommandLine = CommandTest;

// With these settings a render must give back its input's samples exactly. The tests that append
// them compare without a tolerance, so a change here shows up as failures there.
const std::vector<std::string> kTransparent = {"--set", "Dry/Wet=0", "--set", "Gain=127"};

// Takes a by value, so the list a caller passes stays as it was; b's arguments follow a's.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Binary mode keeps line ends as they are on Windows too. A file that cannot be opened reads as an
// empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are written out before a command started next reads them.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lowest byte first, whatever the order of the host: 44100 is 0xAC44 and becomes 44 AC 00 00.
std::string Little32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The header of a 16-bit stereo WAV at 44100 Hz that promises dataBytes of samples.
std::string WavHeader(std::uint32_t dataBytes) {
    // The RIFF length leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk with its
    // head and 8 for the head of the data chunk make the 36.
    std::string header = "RIFF" + Little32(36 + dataBytes) + "WAVEfmt " + Little32(16);
    const unsigned char format[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    header.append(reinterpret_cast<const char*>(format), sizeof format);
    // The header is 44 bytes long and ends where the samples begin. The caller appends as many of
    // them as its test wants, fewer than promised included.
    return header + "data" + Little32(dataBytes);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

#ifndef _WIN32 // FIFOs, device nodes, sockets, modes and links to descriptors
// lstat looks at the path itself, so a symlink counts as a link and not as what it points to. That
// is how a test sees a link replaced by a plain file. A missing path gives 0.
mode_t FileType(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// The output target's own table (OutputTargetTest.cpp) runs every command over every kind of
// output; what is left here is what only sound has: the length a stream leaves open, and the
// formats a stream can take.
TEST_F(CommandLine, AStreamedWavIsReadBackAndOnlyWavStreams) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
    const std::vector<float> expected = ReadSound(Path("in.wav")).samples;

    // Standard output that is a file can be seeked: the header gets the real lengths.
    const CommandResult seekable = Run(Concat({"render", Path("in.wav"), "-o", "-"}, kTransparent));
    ASSERT_EQ(seekable.exitCode, 0) << seekable.err;
    EXPECT_NE(seekable.out.substr(4, 4), Little32(0xFFFFFFFFu));
    EXPECT_EQ(ReadSound(Path("stdout.txt")).samples, expected);

    // Through a pipe the length is left open, and read back as "until the end".
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string streamed;
    {
        const StartedCommand started =
            StartOn(Concat({"render", Path("in.wav"), "-o", "-"}, kTransparent), -1, ends[1]);
        close(ends[1]);
        int status = 0;
        char buffer[65536];
        for (ssize_t n;;) {
            n = read(ends[0], buffer, sizeof buffer);
            if (n > 0)
                streamed.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(ends[0]);
        waitpid(started.pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(streamed.substr(4, 4), Little32(0xFFFFFFFFu));
    WriteBytes(Path("streamed.wav"), streamed);
    EXPECT_EQ(ReadSound(Path("streamed.wav")).samples, expected);
    const CommandResult again = Run({"render", Path("streamed.wav"), "-o", OutPath("again.wav")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_FALSE(Contains(again.err, "warning")) << again.err;

    // A stream takes only WAV, whether the format is named by --format or by the FIFO's name.
    ASSERT_EQ(mkfifo(OutPath("x.flac").c_str(), 0600), 0);
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{OutPath("x.flac")},
          std::vector<std::string>{OutPath("x.flac"), "--format", "flac"}}) {
        const CommandResult flac = Run(Concat({"render", Path("in.wav"), "-o"}, output));
        EXPECT_EQ(flac.exitCode, 1);
        EXPECT_TRUE(Contains(flac.err, "takes only WAV")) << flac.err;
        EXPECT_EQ(FileType(OutPath("x.flac")), S_IFIFO);
    }

    // Binary data is not written onto a terminal.
    PseudoTerminal terminal;
    const StartedCommand onScreen = [&] {
        const int fd = open(terminal.DevicePath().c_str(), O_WRONLY | O_NOCTTY);
        const StartedCommand started = StartOn({"render", Path("in.wav"), "-o", "-"}, -1, fd);
        close(fd);
        return started;
    }();
    const CommandResult refused = Wait(onScreen);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err, "standard output is a terminal")) << refused.err;
    EXPECT_EQ(terminal.DrainAfterExit(), "");
}

// The same input and settings give the same bytes: no time stamp in the file.
TEST_F(CommandLine, TheSameRenderGivesTheSameBytes) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
    ASSERT_EQ(Run({"render", Path("in.wav"), "-o", OutPath("a.wav")}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a time stamp counts seconds
    ASSERT_EQ(Run({"render", Path("in.wav"), "-o", OutPath("b.wav")}).exitCode, 0);
    EXPECT_TRUE(ReadBytes(OutPath("a.wav")) == ReadBytes(OutPath("b.wav")));
}

// Text that cannot be written is a failure, as audio that cannot be written is.
TEST_F(CommandLine, TextThatCannotBeWrittenIsAFailure) {
    ASSERT_EQ(Run({"state", "save", Path("a.state")}).exitCode, 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"info"},
          std::vector<std::string>{"state", "show", Path("a.state")},
          std::vector<std::string>{"--help"}, std::vector<std::string>{"render", "--help"}}) {
        SCOPED_TRACE(arguments[0]);
        const int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        const StartedCommand started = StartOn(arguments, -1, full);
        close(full);
        const CommandResult result = Wait(started);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(
            Contains(result.err, "cannot write standard output: no space left on the device"))
            << result.err;
    }
}
#else
// Windows has no FIFOs or device nodes in folders: its streams are standard output (which must
// not turn a byte 10 into 13 10) and the DOS devices.
TEST_F(CommandLine, EachKindOfOutputIsWrittenAsWhatItIsOnWindows) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
    const std::vector<float> expected = ReadSound(Path("in.wav")).samples;
    const auto render = [&](const std::string& output) {
        return Run(Concat({"render", Path("in.wav"), "-o", output}, kTransparent));
    };

    WriteBytes(OutPath("kept.wav"), "old");
    ASSERT_EQ(render(OutPath("kept.wav")).exitCode, 0);
    EXPECT_EQ(ReadSound(OutPath("kept.wav")).samples, expected);

    const CommandResult streamed = render("-");
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    WriteBytes(Path("streamed.wav"), streamed.out);
    EXPECT_EQ(ReadSound(Path("streamed.wav")).samples, expected);

    ASSERT_EQ(render("NUL").exitCode, 0);
    ASSERT_EQ(render(OutPath("nul.wav")).exitCode, 0) << "a DOS device, whatever its extension";
    EXPECT_EQ(OutEntries(), (std::set<std::string>{"kept.wav"}));

    // A name outside ASCII, in the arguments and on the disk.
    const std::string name = "\xC3\xA4\xE9\x9F\xB3.wav"; // "a" with umlaut, a CJK sign
    ASSERT_EQ(render(OutPath("") + name).exitCode, 0); // no path: it would take the ANSI code page
    const auto unicode = std::filesystem::path(OutPath("")) / std::filesystem::u8path(name);
    ASSERT_TRUE(std::filesystem::copy_file(unicode, Path("copy.wav")));
    EXPECT_EQ(ReadSound(Path("copy.wav")).samples, expected);

    // The replacement would fail after all the work.
    std::filesystem::permissions(OutPath("kept.wav"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const CommandResult readOnly = render(OutPath("kept.wav"));
    EXPECT_EQ(readOnly.exitCode, 1);
    EXPECT_TRUE(Contains(readOnly.err, "read-only")) << readOnly.err;
    EXPECT_EQ(OutEntries().size(), 2u) << "no temporary left";
    std::filesystem::permissions(OutPath("kept.wav"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// The same target under state save and snapshot: a file replaced whole, standard output given
// the bytes and nothing else, a device taking them, no file named "-".
TEST_F(CommandLine, StatesAndPicturesGoThroughTheSameTargetOnWindows) {
    for (const auto& [command, name] :
         {std::pair{std::vector<std::string>{"state", "save"}, std::string("a.state")},
          std::pair{std::vector<std::string>{"snapshot", "-o"}, std::string("a.png")}}) {
        SCOPED_TRACE(command[0]);
        ASSERT_EQ(Run(Concat(command, {Path(name)})).exitCode, 0);
        const std::string expected = ReadBytes(Path(name));
        WriteBytes(OutPath(name), "old");
        ASSERT_EQ(Run(Concat(command, {OutPath(name)})).exitCode, 0);
        EXPECT_TRUE(ReadBytes(OutPath(name)) == expected);
        const CommandResult streamed = Run(Concat(command, {"-"}));
        ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
        EXPECT_TRUE(streamed.out == expected);
        EXPECT_EQ(Run(Concat(command, {"NUL"})).exitCode, 0);
        EXPECT_EQ(OutEntries(), (std::set<std::string>{name}));
        std::filesystem::remove(OutPath(name));
    }
}
#endif

// Runs each case against the same two files and compares their bytes after every one, so a command
// that reports an error but has already touched a file fails as well.
TEST_F(CommandLine, TheInputIsNeverOverwrittenNorAnyFileWithNoClobber) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000));
    const std::string original = ReadBytes(Path("in.wav"));
    std::error_code noSymlink;
    // Making a symlink can need a privilege on Windows. The error is kept, not thrown, and the
    // loop skips the one case that uses the link.
    std::filesystem::create_symlink(Path("in.wav"), Path("link.wav"), noSymlink);
    std::filesystem::create_hard_link(Path("in.wav"), Path("hard.wav"));
    // Not a sound file, and it need not be: it is never read as one, only compared byte for byte.
    WriteBytes(OutPath("old.wav"), "keep me");

    struct Case {
        // The loop uses the fourth argument as its label and to find the symlink case, so a case
        // needs at least four.
        std::vector<std::string> arguments;
        int exitCode;
        // An empty message is found in any text, so such a case checks the exit code and the two
        // files only.
        const char* message;
    };
    // The hard link case reads hard.wav and writes in.wav: two different names, neither of them a
    // link to resolve, for one and the same file. Comparing paths would miss it. The last case
    // shows that --no-clobber does not stand in the way of a new name.
    const Case cases[] = {
        {{"render", Path("in.wav"), "-o", Path("in.wav")}, 1, "it is the input file"},
        {{"render", Path("in.wav"), "-o", Path("link.wav")}, 1, "it is the input file"},
        {{"render", Path("hard.wav"), "-o", Path("in.wav")}, 1, "it is the input file"},
        {{"render", Path("in.wav"), "-o", OutPath("old.wav"), "--no-clobber"}, 1, "exists"},
        {{"state", "save", OutPath("old.wav"), "--no-clobber"}, 1, "exists"},
        {{"render", Path("in.wav"), "-o", OutPath("new.wav"), "--no-clobber"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[3]);
        if (noSymlink && c.arguments[3] == Path("link.wav")) {
            std::printf("[ SKIPPED  ] a symlink: cannot make one here (%s)\n",
                        noSymlink.message().c_str());
            continue;
        }
        const CommandResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        EXPECT_EQ(ReadBytes(Path("in.wav")), original);
        EXPECT_EQ(ReadBytes(OutPath("old.wav")), "keep me");
    }
}

#ifndef _WIN32 // FIFOs, terminals and signals
// The input is a FIFO that the test feeds and then holds open, so the render waits in the
// middle, its temporary file made and its progress line drawn, until the signal comes.
TEST_F(CommandLine, AnInterruptedRenderLeavesNoTemporaryFileAndEndsItsLine) {
    // Each round uses a FIFO and a terminal of its own but the same output name. It ends by
    // checking that the folder is empty, without which the next round could take an old temporary
    // file for its own.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string input = Path("in-" + std::to_string(signal) + ".wav");
        ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
        PseudoTerminal terminal;
        const StartedCommand render = Start({"render", input, "-o", OutPath("out.wav")}, &terminal);

        int feed = -1;
        // One limit of 30 seconds for both waiting loops together.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (feed < 0 && std::chrono::steady_clock::now() < deadline) {
            // O_NONBLOCK also keeps the test from hanging here if the command never opens its
            // input.
            feed = open(input.c_str(), O_WRONLY | O_NONBLOCK); // fails until the reader opens
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(feed, 0);
        // The header promises 1764000 bytes, ten seconds of sound, and 4000 bytes or 1000 frames
        // follow. The render thus has something to work on and must wait for more. Header and
        // samples are 4044 bytes, which an empty pipe takes in one write.
        const std::string header = WavHeader(44100 * 4 * 10) + std::string(4000, '\1');
        ASSERT_EQ(write(feed, header.data(), header.size()), static_cast<ssize_t>(header.size()));

        std::string shown;
        auto temporary = [&] {
            for (const std::string& name : OutEntries()) {
                if (name.rfind(".out.wav.", 0) == 0)
                    return true;
            }
            return false;
        };
        // Waits for both signs that the render is under way, since a signal sent earlier would
        // test neither the removal of the file nor the end of the line. Drain does not wait, hence
        // the short sleep between looks.
        while (!(temporary() && Contains(shown, "rendering")) &&
               std::chrono::steady_clock::now() < deadline) {
            shown += terminal.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(temporary());
        kill(render.pid, signal);
        const CommandResult result = Wait(render, &terminal);
        // Closed only after the command has ended: with the last writer gone the render would see
        // the end of its input and could finish by itself.
        close(feed);
        // What was drained before the signal and what Wait read after it make up the whole of what
        // the terminal showed.
        shown += result.err;

        // The convention of shells for a death by signal: 130 for SIGINT, 143 for SIGTERM, 129 for
        // SIGHUP.
        EXPECT_EQ(result.exitCode, 128 + signal);
        EXPECT_TRUE(OutEntries().empty());
        ASSERT_FALSE(shown.empty());
        // A progress line that is left open would put the user's next prompt on the same line.
        EXPECT_EQ(shown.back(), '\n') << shown;
    }
}
#else
// The input is a pipe that the test feeds and then holds open, so the render waits in the
// middle, its temporary file made, until Ctrl-Break comes. (Wine delivers no console event
// between the programs of a test run; scripts/win64-test.sh interrupts quillon.exe there with
// the SIGINT that wine turns into Ctrl-C.)
TEST_F(CommandLine, AnInterruptedRenderLeavesNoTemporaryFileOnWindows) {
    void* feed = nullptr;
    // The input is "-", so the render reads the pipe whose writing end comes back in feed. As the
    // pipe stays open, the render cannot take the missing samples for the end of the file.
    const StartedCommand render = StartFed({"render", "-", "-o", OutPath("out.wav")}, feed);
    ASSERT_NE(feed, nullptr);
    const std::string header = WavHeader(44100 * 4 * 10) + std::string(4000, '\1');
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(feed, header.data(), static_cast<DWORD>(header.size()), &written, nullptr));
    auto temporary = [&] {
        for (const std::string& name : OutEntries()) {
            if (name.rfind(".out.wav.", 0) == 0)
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!temporary() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Not a fatal check, so that a failure still goes on to interrupt the command, wait for it and
    // close the handle.
    EXPECT_TRUE(temporary());
    EXPECT_TRUE(Interrupt(render)) << "error " << GetLastError();
    const CommandResult result = Wait(render);
    CloseHandle(feed);
    // The status has its highest bit set and does not fit a positive int, so both sides are
    // compared as unsigned 32-bit values.
    EXPECT_EQ(static_cast<DWORD>(result.exitCode), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_TRUE(OutEntries().empty());
}
#endif

TEST_F(CommandLine, LoudSettingsAreRefusedUnlessAllowed) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2000));

    const CommandResult typo =
        Run({"render", Path("in.wav"), "-o", OutPath("a.wav"), "--set", "Gain=1270"});
    EXPECT_EQ(typo.exitCode, 2);
    EXPECT_TRUE(Contains(typo.err, "Gain=1270 lies outside its range 0..160")) << typo.err;
    EXPECT_TRUE(OutEntries().empty());
    const CommandResult allowed = Run({"render", Path("in.wav"), "-o", OutPath("a.wav"), "--set",
                                       "Gain=1270", "--allow-out-of-range"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_TRUE(Contains(allowed.err, "the module uses it as given")) << allowed.err;
    EXPECT_TRUE(Contains(allowed.err, "samples clipped")) << allowed.err;
    EXPECT_TRUE(Contains(allowed.err, "lower Resonance or Gain")) << allowed.err;
}

// A file that is not a state of the module is as loud as a typo: refused, with the list of what
// is wrong, by every command that takes --state (state show shows it as it is).
TEST_F(CommandLine, FilesThatAreNotStatesAreRefusedUnlessAllowed) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2000));
    ASSERT_EQ(Run({"state", "save", Path("good.state")}).exitCode, 0);
    const std::string good = ReadBytes(Path("good.state"));
    std::string noise;
    std::uint32_t seed = 52;
    for (int i = 0; i < 1 << 20; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.push_back(static_cast<char>(seed >> 24));
    }
    std::string outside = good;
    outside.replace(4, 4, Little32(161)); // Gain, one above its range

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"a short file", good.substr(0, 40), {"40 bytes, not a 52-byte state"}},
        {"a long file", good + "xx", {"54 bytes, not a 52-byte state"}},
        {"a format word", Little32(7) + good.substr(4), {"the format word 7"}},
        {"a WAV", ReadBytes(Path("in.wav")), {"bytes, not a 52-byte state", "the format word"}},
        {"random bytes", noise, {"1048576 bytes", "the format word", "values outside"}},
        {"a value out of range", outside, {"values outside their ranges: Gain=161 (0..160)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("odd.state"), c.bytes);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"render", Path("in.wav"), "-o", OutPath("old.wav")},
              std::vector<std::string>{"snapshot", "-o", OutPath("old.png")}}) {
            SCOPED_TRACE(command[0]);
            WriteBytes(OutPath("old.wav"), "old");
            const CommandResult refused = Run(Concat(command, {"--state", Path("odd.state")}));
            EXPECT_EQ(refused.exitCode, 2) << refused.err;
            EXPECT_TRUE(Contains(refused.err, "is not a state of this module")) << refused.err;
            for (const std::string& problem : c.problems)
                EXPECT_TRUE(Contains(refused.err, problem)) << refused.err;
            EXPECT_TRUE(ReadBytes(OutPath("old.wav")) == "old");
            EXPECT_EQ(OutEntries(), (std::set<std::string>{"old.wav"}));

            const CommandResult allowed =
                Run(Concat(command, {"--state", Path("odd.state"), "--allow-out-of-range"}));
            EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
            for (const std::string& problem : c.problems)
                EXPECT_TRUE(Contains(allowed.err, "warning: " + Path("odd.state") + ": ") &&
                            Contains(allowed.err, problem))
                    << allowed.err;
            std::filesystem::remove(OutPath("old.png"));
            std::filesystem::remove(OutPath("old.wav"));
        }
        const CommandResult shown = Run({"state", "show", Path("odd.state")});
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_TRUE(Contains(shown.out, "Gain")) << shown.out;
        for (const std::string& problem : c.problems)
            EXPECT_TRUE(Contains(shown.err, problem)) << shown.err;
    }

    // Relation deriving Impact beyond the knob's range is normal; it is not a problem.
    ASSERT_EQ(Run({"state", "save", Path("derived.state"), "--set", "Relation=2", "--set",
                   "Preserve=30000"})
                  .exitCode,
              0);
    const CommandResult derived = Run({"state", "show", Path("derived.state")});
    EXPECT_EQ(derived.exitCode, 0);
    EXPECT_EQ(derived.err, "");
    EXPECT_TRUE(Contains(derived.out, "Impact             60000")) << derived.out;
    EXPECT_EQ(
        Run({"render", Path("in.wav"), "-o", OutPath("d.wav"), "--state", Path("derived.state")})
            .exitCode,
        0);

    // An empty name is a mistake, not "no state".
    const CommandResult empty =
        Run({"render", Path("in.wav"), "-o", OutPath("e.wav"), "--state", ""});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(Contains(empty.err, "--state needs a file name")) << empty.err;
}

TEST_F(CommandLine, ShortInputsAreReportedAndAPartialValueIsNotSpliced) {
    // A header that promises ten seconds and delivers a tenth of a second, or nothing: a file
    // with no frames at all is an error that leaves the output as it was.
    WriteBytes(Path("short.wav"), WavHeader(882000) + std::string(17640, '\0'));
    const CommandResult cut = Run({"render", Path("short.wav"), "-o", OutPath("short.wav")});
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_TRUE(Contains(cut.err, "ends after 4410 frames, but its header declares 220500"))
        << cut.err;
    WriteBytes(Path("empty.wav"), WavHeader(882000));
    WriteBytes(OutPath("good.wav"), ReadBytes(OutPath("short.wav")));
    const CommandResult empty = Run({"render", Path("empty.wav"), "-o", OutPath("good.wav")});
    EXPECT_EQ(empty.exitCode, 1) << empty.err;
    EXPECT_TRUE(Contains(empty.err, "it holds no frames, though its header declares 220,500; " +
                                        OutPath("good.wav") + " is left as it was"))
        << empty.err;
    EXPECT_TRUE(ReadBytes(OutPath("good.wav")) == ReadBytes(OutPath("short.wav")));
    EXPECT_EQ(OutEntries(), (std::set<std::string>{"good.wav", "short.wav"}));

    // 45 bytes: ten whole values and one byte of Preserve, which keeps its default whole.
    std::string state = Little32(0);
    for (std::uint32_t v : {100u, 64u, 1u, 0u, 0u, 32768u, 32768u, 0u, 0u, 0u, 44100u, 0u})
        state += Little32(v);
    WriteBytes(Path("45.state"), state.substr(0, 45));
    const CommandResult shown = Run({"state", "show", Path("45.state")});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_TRUE(Contains(shown.err, "45 bytes, not a 52-byte state")) << shown.err;
    EXPECT_TRUE(Contains(shown.out, "Gain               100 ")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "Preserve           7500 ")) << shown.out;
}

TEST_F(CommandLine, TheOutputFormatFollowsTheNameOrTheOptions) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2000));
    struct Case {
        const char* output;
        std::vector<std::string> options;
        int format; // 0: refused as a usage error
    };
    const Case cases[] = {
        {"a.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"a.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"a.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"b.wav", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"c.wav", {"--bits", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"d.wav", {"--bits", "32"}, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"b.flac", {"--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"a.data", {"--format", "aiff", "--bits", "24"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"a.mp3", {}, 0},
        {"e.wav", {"--bits", "12"}, 0},
        {"c.flac", {"--bits", "float"}, 0},
        {"b.ogg", {"--bits", "16"}, 0},
        {"f.wav", {"--format", "mp4"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const CommandResult result =
            Run(Concat({"render", Path("in.wav"), "-o", OutPath(c.output)}, c.options));
        if (c.format == 0) {
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_FALSE(std::filesystem::exists(OutPath(c.output)));
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadSound(OutPath(c.output)).format, c.format);
    }
}

TEST_F(CommandLine, DitherIsOffByDefaultAndMovesSamplesByAtMostOneStep) {
    const Tags tags = {{SF_STR_TITLE, "Quiet song"}, {SF_STR_ARTIST, "Someone"}};
    WriteSound(Path("in.wav"), TestSignal(44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000), tags);
    const Sound in = ReadSound(Path("in.wav"));

    ASSERT_EQ(
        Run(Concat({"render", Path("in.wav"), "-o", OutPath("plain.wav")}, kTransparent)).exitCode,
        0);
    EXPECT_EQ(ReadBytes(OutPath("plain.wav")), ReadBytes(Path("in.wav")));

    ASSERT_EQ(Run(Concat({"render", Path("in.wav"), "-o", OutPath("dither.wav"), "--dither"},
                         kTransparent))
                  .exitCode,
              0);
    const Sound dithered = ReadSound(OutPath("dither.wav"));
    ASSERT_EQ(dithered.samples.size(), in.samples.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < in.samples.size(); ++i) {
        const float step = std::abs(dithered.samples[i] - in.samples[i]) * 32768.0f;
        ASSERT_LE(step, 1.0f) << i;
        moved += step > 0.0f;
    }
    // Triangular noise over -1..1 steps lies beyond half a step a quarter of the time.
    EXPECT_GT(moved, in.samples.size() / 5);
    EXPECT_LT(moved, in.samples.size() * 3 / 10);

    // The tags come along, into another container too.
    for (const char* name : {"plain.wav", "dither.wav"})
        EXPECT_EQ(ReadTags(OutPath(name)), tags) << name;
    ASSERT_EQ(Run({"render", Path("in.wav"), "-o", OutPath("tags.flac")}).exitCode, 0);
    EXPECT_EQ(ReadTags(OutPath("tags.flac")), tags);
    const CommandResult streamed = Run({"render", Path("in.wav"), "-o", "-"});
    ASSERT_EQ(streamed.exitCode, 0);
    WriteBytes(Path("streamed.wav"), streamed.out);
    EXPECT_EQ(ReadTags(Path("streamed.wav")), tags);

    const CommandResult floatOut =
        Run({"render", Path("in.wav"), "-o", OutPath("f.wav"), "--bits", "float", "--dither"});
    EXPECT_EQ(floatOut.exitCode, 0);
    EXPECT_TRUE(Contains(floatOut.err, "--dither applies to 16 and 24 bits only")) << floatOut.err;
}

TEST_F(CommandLine, EnumeratedValuesAreSetByTheirNames) {
    // The spelling varies on purpose: "relation" and its value differ in case from the listed
    // names. That value also contains an equals sign, so the argument must be split at the first
    // one.
    const CommandResult byName =
        Run({"state", "save", OutPath("names.state"), "--set", "Filter type=notch", "--set",
             "relation=IMPACT = PRESERVE X 2", "--set", "Filter Position=post"});
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    ASSERT_EQ(Run({"state", "save", OutPath("numbers.state"), "--set", "Filter type=3", "--set",
                   "Relation=2", "--set", "Filter Position=1"})
                  .exitCode,
              0);
    // Equal files mean that each name was stored as its number: notch as 3, the doubling relation
    // as 2 and post as 1.
    EXPECT_EQ(ReadBytes(OutPath("names.state")), ReadBytes(OutPath("numbers.state")));
    ASSERT_EQ(Run({"state", "save", OutPath("none.state"), "--set", "Relation=none"}).exitCode, 0);
    // Relation is the four bytes from offset 36 of the state, the tenth word.
    EXPECT_EQ(ReadBytes(OutPath("none.state")).substr(36, 4), Little32(0));

    const CommandResult unknown =
        Run({"state", "save", OutPath("bad.state"), "--set", "Filter type=bandstop"});
    // A name that does not exist is a usage error, and the message has to list the names that do.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Contains(unknown.err, "'low pass', 'high pass', 'band pass', 'notch', 'peak'"))
        << unknown.err;

    // Needs neither an input nor an output. The columns are compared with their spacing, so a
    // change to the layout of the list has to be made here too.
    const CommandResult list = Run({"render", "--list-params"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_TRUE(Contains(list.out, "Filter Position: 0 pre, 1 post")) << list.out;
    EXPECT_TRUE(Contains(list.out, "Impact             0         0..44100  0        samples"))
        << list.out;
}

// NaN and infinite samples are counted on the way in and out, and said what became of them;
// they never count towards the peak.
TEST_F(CommandLine, NonFiniteSamplesAreReportedByName) {
    Sound sound = TestSignal(44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4000);
    for (int i = 0; i < 45; ++i)
        sound.samples[1000 + static_cast<std::size_t>(i) * 10] = std::nanf("");
    WriteSound(Path("nan.wav"), sound);
    Sound infinite = TestSignal(44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4000);
    infinite.samples[100] = std::numeric_limits<float>::infinity();
    WriteSound(Path("inf.wav"), infinite);
    Sound allNan{44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                 std::vector<float>(1000, std::nanf(""))};
    WriteSound(Path("allnan.wav"), allNan);

    struct Case {
        const char* input;
        std::vector<std::string> options;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"nan.wav",
         {},
         {"the input holds 45 NaN samples; the output ", "NaN sample", "keeps them"}},
        {"nan.wav", {"--bits", "16"}, {"the input holds 45 NaN samples", "written as silence"}},
        {"allnan.wav", {}, {"the input holds 1,000 NaN samples; the output "}},
        {"inf.wav", {"--bits", "16"}, {"the input holds 1 infinite sample", "as full scale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const CommandResult result =
            Run(Concat({"render", Path(c.input), "-o", OutPath("out.wav")}, c.options));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        for (const std::string& text : c.said)
            EXPECT_TRUE(Contains(result.err, text)) << result.err;
        EXPECT_FALSE(Contains(result.err, "inf dBFS")) << result.err;
        EXPECT_FALSE(Contains(result.err, "nan dBFS")) << result.err;
    }
    // The filter spreads a NaN over many samples: the output's count is its own.
    const CommandResult spread =
        Run({"render", Path("nan.wav"), "-o", OutPath("spread.wav"), "--set", "Filter On/Off=1"});
    const std::size_t at = spread.err.find("; the output ");
    ASSERT_NE(at, std::string::npos) << spread.err;
    EXPECT_GT(std::stol(spread.err.substr(at + 13)), 45) << spread.err;
}

// Full scale is not beyond it: a square at exactly 0 dBFS passes without a warning, into an
// integer format too (where +1 is written as the largest integer).
TEST_F(CommandLine, FullScaleIsNotBeyondIt) {
    Sound square{44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
    for (int i = 0; i < 4000; ++i)
        square.samples.insert(square.samples.end(), 2, (i / 50) % 2 ? 1.0f : -1.0f);
    WriteSound(Path("square.wav"), square);
    for (const char* bits : {"float", "16", "24"}) {
        SCOPED_TRACE(bits);
        const CommandResult result =
            Run(Concat({"render", Path("square.wav"), "-o", OutPath("out.wav"), "--bits", bits},
                       kTransparent));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_FALSE(Contains(result.err, "warning")) << result.err;
    }
}

// Smaller habits: standard input for state show, --list-params with its --set, whole-line
// options in a command's help, wide values in the table, a rate Ogg cannot take.
TEST_F(CommandLine, SmallHabitsOfTheCommandLine) {
#ifndef _WIN32 // the test feeds standard input through a descriptor
    ASSERT_EQ(Run({"state", "save", Path("a.state"), "--set", "Gain=90"}).exitCode, 0);
    const int in = open(Path("a.state").c_str(), O_RDONLY);
    const CommandResult fromInput = Wait(StartOn({"state", "show", "-"}, in, -1));
    close(in);
    EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err;
    EXPECT_TRUE(Contains(fromInput.out, "state  standard input (52 bytes, format word 0)"))
        << fromInput.out;
    EXPECT_TRUE(Contains(fromInput.out, "Gain               90 ")) << fromInput.out;

#endif
    const CommandResult badList = Run({"render", "--list-params", "--set", "Gain=1270"});
    EXPECT_EQ(badList.exitCode, 2);
    EXPECT_TRUE(Contains(badList.err, "Gain=1270 lies outside its range")) << badList.err;
    const CommandResult wide =
        Run({"state", "save", "--list-params", "--set", "Gain=1234567890", "--allow-out-of-range"});
    EXPECT_EQ(wide.exitCode, 0) << wide.err;
    EXPECT_TRUE(Contains(wide.out, "Gain               1234567890 0..160 ")) << wide.out;

    const CommandResult help = Run({"render", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.out, "-q,--quiet") && Contains(help.out, "--module PATH"))
        << help.out;

    WriteSound(Path("fast.wav"), TestSignal(384000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 800));
    const CommandResult ogg = Run({"render", Path("fast.wav"), "-o", OutPath("fast.ogg")});
    EXPECT_EQ(ogg.exitCode, 1);
    EXPECT_TRUE(Contains(ogg.err, "Ogg Vorbis takes sample rates up to 192000 Hz, not 384000"))
        << ogg.err;
    EXPECT_TRUE(OutEntries().empty());
}

TEST_F(CommandLine, UsageErrorsExitWithTwoAndFailuresWithOne) {
    std::filesystem::create_directory(Path("folder"));
    WriteBytes(Path("text.wav"), "not a sound file\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const std::string out = OutPath("out.wav");
    const Case cases[] = {
        {{"foo"}, 2, "unknown command 'foo'"},
        {{}, 2, "no command given"},
        {{"render", "--bogus", "-o", out}, 2, "--bogus"},
        {{"render", "-o", out, "--set", "Gain=loud"}, 2, "whole number"},
        {{"render", "-o", out, "--block", "0"}, 2, "block size"},
        {{"render"}, 2, "no output given"},
        {{"render", Path("none.wav"), "-o", out}, 1, "none.wav: no such file"},
        {{"render", Path("text.wav"), "-o", out}, 1, "text.wav: not an audio file"},
        {{"render", Path("folder"), "-o", out}, 1, "folder: is a folder"},
        {{"state", "show", Path("none.state")}, 1, "none.state"},
        {{"--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CommandResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        EXPECT_TRUE(OutEntries().empty());
    }
    EXPECT_EQ(Run({"--version"}).out.rfind("quillon ", 0), 0u);
}

} // namespace
} // namespace varnel::host
