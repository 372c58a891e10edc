// What quillon promises a user about their files and their ears: outputs written as what they
// are, inputs never overwritten, no leftovers after an interrupt, loud or broken inputs reported,
// and the habits of sox and ffmpeg (formats by name, bits, dither, names of values, exit codes).
#include "CommandFixture.h"

#include <sndfile.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#else
#include "WindowsApi.h"
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace varnel::host {
namespace {

using CommandLine = CommandTest;

const std::vector<std::string> kTransparent = {"--set", "Dry/Wet=0", "--set", "Gain=127"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Little32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The header of a 16-bit stereo WAV at 44100 Hz that promises dataBytes of samples.
std::string WavHeader(std::uint32_t dataBytes) {
    std::string header = "RIFF" + Little32(36 + dataBytes) + "WAVEfmt " + Little32(16);
    const unsigned char format[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    header.append(reinterpret_cast<const char*>(format), sizeof format);
    return header + "data" + Little32(dataBytes);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

#ifndef _WIN32 // FIFOs, device nodes, sockets, modes and links to descriptors
mode_t FileType(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

mode_t Permissions(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The output of a transparent render is its input: wherever the bytes went, they must decode
// to the input's samples.
TEST_F(CommandLine, EachKindOfOutputIsWrittenAsWhatItIsAndNothingElseIsReplaced) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3000));
    const std::vector<float> expected = ReadSound(Path("in.wav")).samples;

    enum class Kind { File, Fifo, Device, NullDevice, StandardOutput, Refused };
    struct Case {
        const char* what;
        Kind kind;
        std::function<std::string()> prepare; // makes the output, returns the -o argument
        std::string written;                  // where the file's bytes end up, for Kind::File
    };
    PseudoTerminal device(PseudoTerminal::Mode::Raw);
    const Case cases[] = {
        {"existing file keeps its mode", Kind::File,
         [&] {
             WriteBytes(OutPath("kept.wav"), "old");
             chmod(OutPath("kept.wav").c_str(), 0640);
             return OutPath("kept.wav");
         },
         OutPath("kept.wav")},
        {"symlink: the file it points to is replaced", Kind::File,
         [&] {
             WriteBytes(Path("target.wav"), "old");
             chmod(Path("target.wav").c_str(), 0600);
             symlink(Path("target.wav").c_str(), OutPath("link.wav").c_str());
             return OutPath("link.wav");
         },
         Path("target.wav")},
        {"dangling symlink: its file is made", Kind::File,
         [&] {
             symlink("../made.wav", OutPath("dangling.wav").c_str());
             return OutPath("dangling.wav");
         },
         Path("made.wav")},
        {"FIFO", Kind::Fifo,
         [&] {
             mkfifo(OutPath("fifo").c_str(), 0600);
             return OutPath("fifo");
         },
         ""},
        {"character device: the test's own terminal", Kind::Device,
         [&] { return device.DevicePath(); }, ""},
        {"character device node in the test's folder", Kind::NullDevice,
         [&] {
             // The numbers of the null device: a node of a terminal made outside its own devpts
             // does not reach that terminal. Making a node needs root.
             if (mknod(OutPath("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                 return std::string();
             return OutPath("null");
         },
         ""},
        {"standard output", Kind::StandardOutput, [] { return std::string("-"); }, ""},
        {"a link to a descriptor, as /dev/stdout is", Kind::StandardOutput,
         [&] {
             symlink("/proc/self/fd/1", OutPath("stdout").c_str());
             return OutPath("stdout");
         },
         ""},
        {"socket", Kind::Refused,
         [&] {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, OutPath("socket").c_str(), sizeof address.sun_path - 1);
             bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
             close(fd);
             return OutPath("socket");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = c.prepare();
        if (output.empty()) {
            std::printf("[ SKIPPED  ] %s: cannot make a device node without root\n", c.what);
            continue;
        }
        const mode_t typeBefore = output == "-" ? 0 : FileType(output);
        const mode_t modeBefore = c.written.empty() ? 0 : Permissions(c.written);
        const std::vector<std::string> arguments =
            Concat({"render", Path("in.wav"), "-o", output}, kTransparent);
        std::string streamed;
        CommandResult result;
        if (c.kind == Kind::Fifo) {
            const int reader = open(output.c_str(), O_RDONLY | O_NONBLOCK);
            result = RunReading(arguments, reader, streamed);
            close(reader);
        } else if (c.kind == Kind::Device) {
            result = RunReading(arguments, device.Master(), streamed);
        } else {
            result = Run(arguments);
        }

        if (c.kind == Kind::Refused) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(Contains(result.err, "not a regular file")) << result.err;
            EXPECT_EQ(FileType(output), typeBefore);
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << result.err;
        if (output != "-") {
            EXPECT_EQ(FileType(output), typeBefore) << "the output was replaced";
        }
        if (c.kind == Kind::NullDevice)
            continue; // what went in is gone
        std::string decoded = c.written;
        if (c.kind == Kind::File) {
            if (modeBefore != 0) {
                EXPECT_EQ(Permissions(c.written), modeBefore);
            }
            EXPECT_EQ(FileType(c.written), S_IFREG);
        } else {
            decoded = Path("streamed.wav");
            WriteBytes(decoded, c.kind == Kind::StandardOutput ? result.out : streamed);
            if (c.kind == Kind::StandardOutput) {
                EXPECT_TRUE(Contains(result.err, "wrote standard output")) << result.err;
            }
        }
        EXPECT_EQ(ReadSound(decoded).samples, expected);
    }

    // A streamed WAV, its length left open, is read back without being taken for a cut file.
    const CommandResult again = Run({"render", Path("streamed.wav"), "-o", OutPath("again.wav")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, "");

    // A stream takes only WAV, whose length can be left open.
    const CommandResult flac = Run({"render", Path("in.wav"), "-o", "-", "--format", "flac"});
    EXPECT_EQ(flac.exitCode, 1);
    EXPECT_TRUE(Contains(flac.err, "takes only WAV")) << flac.err;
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
#endif

TEST_F(CommandLine, TheInputIsNeverOverwrittenNorAnyFileWithNoClobber) {
    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000));
    const std::string original = ReadBytes(Path("in.wav"));
    std::error_code noSymlink;
    std::filesystem::create_symlink(Path("in.wav"), Path("link.wav"), noSymlink);
    std::filesystem::create_hard_link(Path("in.wav"), Path("hard.wav"));
    WriteBytes(OutPath("old.wav"), "keep me");

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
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
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string input = Path("in-" + std::to_string(signal) + ".wav");
        ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
        PseudoTerminal terminal;
        const StartedCommand render = Start({"render", input, "-o", OutPath("out.wav")}, &terminal);

        int feed = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (feed < 0 && std::chrono::steady_clock::now() < deadline) {
            feed = open(input.c_str(), O_WRONLY | O_NONBLOCK); // fails until the reader opens
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(feed, 0);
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
        while (!(temporary() && Contains(shown, "rendering")) &&
               std::chrono::steady_clock::now() < deadline) {
            shown += terminal.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(temporary());
        kill(render.pid, signal);
        const CommandResult result = Wait(render, &terminal);
        close(feed);
        shown += result.err;

        EXPECT_EQ(result.exitCode, 128 + signal);
        EXPECT_TRUE(OutEntries().empty());
        ASSERT_FALSE(shown.empty());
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
    EXPECT_TRUE(temporary());
    EXPECT_TRUE(Interrupt(render)) << "error " << GetLastError();
    const CommandResult result = Wait(render);
    CloseHandle(feed);
    EXPECT_EQ(static_cast<DWORD>(result.exitCode), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_TRUE(OutEntries().empty());
}
#endif

TEST_F(CommandLine, LoudSettingsAreRefusedAndLoudOrForeignStatesReported) {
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

    // 52 bytes that are not a state.
    std::string noise;
    std::uint32_t seed = 52;
    for (int i = 0; i < 52; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.push_back(static_cast<char>(seed >> 24));
    }
    WriteBytes(Path("random.state"), noise);
    const CommandResult shown = Run({"state", "show", Path("random.state")});
    const CommandResult rendered =
        Run({"render", Path("in.wav"), "-o", OutPath("b.wav"), "--state", Path("random.state")});
    for (const CommandResult& result : {shown, rendered}) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.err, "format word")) << result.err;
        EXPECT_TRUE(Contains(result.err, "outside their ranges, used as given: Gain="))
            << result.err;
    }
    EXPECT_TRUE(Contains(rendered.err, "beyond full scale")) << rendered.err;

    // Relation deriving Impact beyond the knob's range is normal; it is not reported.
    ASSERT_EQ(Run({"state", "save", Path("derived.state"), "--set", "Relation=2", "--set",
                   "Preserve=30000"})
                  .exitCode,
              0);
    const CommandResult derived = Run({"state", "show", Path("derived.state")});
    EXPECT_EQ(derived.exitCode, 0);
    EXPECT_EQ(derived.err, "");
    EXPECT_TRUE(Contains(derived.out, "Impact             60000")) << derived.out;
}

TEST_F(CommandLine, ShortInputsAreReportedAndAPartialValueIsNotSpliced) {
    // A header that promises ten seconds and delivers nothing, or a tenth of a second.
    WriteBytes(Path("empty.wav"), WavHeader(882000));
    WriteBytes(Path("short.wav"), WavHeader(882000) + std::string(17640, '\0'));
    for (const auto& [file, frames] :
         {std::pair{"empty.wav", "0"}, std::pair{"short.wav", "4410"}}) {
        SCOPED_TRACE(file);
        const CommandResult result = Run({"render", Path(file), "-o", OutPath(file)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.err, std::string("ends after ") + frames +
                                             " frames, but its header declares 220500"))
            << result.err;
    }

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
    const CommandResult byName =
        Run({"state", "save", OutPath("names.state"), "--set", "Filter type=notch", "--set",
             "relation=IMPACT = PRESERVE X 2", "--set", "Filter Position=post"});
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    ASSERT_EQ(Run({"state", "save", OutPath("numbers.state"), "--set", "Filter type=3", "--set",
                   "Relation=2", "--set", "Filter Position=1"})
                  .exitCode,
              0);
    EXPECT_EQ(ReadBytes(OutPath("names.state")), ReadBytes(OutPath("numbers.state")));
    ASSERT_EQ(Run({"state", "save", OutPath("none.state"), "--set", "Relation=none"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(OutPath("none.state")).substr(36, 4), Little32(0));

    const CommandResult unknown =
        Run({"state", "save", OutPath("bad.state"), "--set", "Filter type=bandstop"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Contains(unknown.err, "'low pass', 'high pass', 'band pass', 'notch', 'peak'"))
        << unknown.err;

    const CommandResult list = Run({"render", "--list-params"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_TRUE(Contains(list.out, "Filter Position: 0 pre, 1 post")) << list.out;
    EXPECT_TRUE(Contains(list.out, "Impact             0         0..44100  0        samples"))
        << list.out;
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
