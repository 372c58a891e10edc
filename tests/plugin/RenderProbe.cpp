// Renders the demo signal through a module under a few settings, sample rates and block sizes
// and writes the output as raw 32-bit floats, so that the builds of two platforms can be
// compared to the bit: render_probe MODULE OUTPUT.
#include "DemoSignal.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

namespace {

struct Case {
    std::int32_t sampleRate;
    std::int32_t block;
    std::vector<std::pair<std::int32_t, std::int32_t>> settings; // parameter index, raw value
};

// Defaults; a resonant band pass before a coarse squarize and the puncher; a self-oscillating
// notch after, with Relation deriving Impact; a peak filter at 96 kHz in odd blocks.
const Case kCases[] = {
    {44100, 512, {}},
    {44100,
     512,
     {{3, 1},
      {4, 2},
      {5, 50000},
      {6, 20000},
      {2, 12},
      {9, 3000},
      {10, 5000},
      {11, 20000},
      {1, 100},
      {0, 140}}},
    {48000, 64, {{3, 1}, {4, 3}, {7, 1}, {5, 65536}, {6, 45000}, {8, 2}, {10, 900}, {11, 60000}}},
    {96000, 333, {{3, 1}, {4, 4}, {5, 12000}, {6, 60000}, {2, 3}, {1, 0}, {0, 160}}},
};

} // namespace

int main(int argc, char** argv) {
    using namespace varnel::host;
    if (argc != 3) {
        std::cerr << "usage: render_probe MODULE OUTPUT\n";
        return 2;
    }
    try {
        const ModuleLoader module(argv[1]);
        const std::vector<VarnelStereoFrame> demo = DemoSignal::Make();
        std::ofstream out(argv[2], std::ios::binary);
        for (const Case& c : kCases) {
            TestHost host;
            host.SetTempBufferFrames(c.block);
            PluginInstance plug(module.Entry(), host, 1);
            plug.Request(VARNEL_REQ_SAMPLE_RATE, 0, c.sampleRate);
            plug.Request(VARNEL_REQ_BLOCK_SIZE, 0, c.block);
            for (const auto& [index, value] : c.settings)
                plug.Parameter(index, value, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
            std::vector<VarnelStereoFrame> in = demo;
            std::vector<VarnelStereoFrame> rendered(in.size());
            for (std::size_t at = 0; at < in.size(); at += static_cast<std::size_t>(c.block)) {
                const auto n =
                    std::min<std::size_t>(static_cast<std::size_t>(c.block), in.size() - at);
                plug.Render(in.data() + at, rendered.data() + at, static_cast<std::int32_t>(n));
            }
            out.write(reinterpret_cast<const char*>(rendered.data()),
                      static_cast<std::streamsize>(rendered.size() * sizeof rendered[0]));
        }
        if (!out)
            throw HostError(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "render_probe: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
