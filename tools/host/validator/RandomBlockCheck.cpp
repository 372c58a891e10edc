// Random block lengths, in place and out of place, with guard frames around every buffer.
#include "Checks.h"
#include "Workbench.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace varnel::validate {

namespace {

// memcmp and memcpy may not be given the null data() of an empty block.
bool Same(const void* a, const void* b, std::size_t bytes) {
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

} // namespace

CheckResult CheckRandomBlocks(const CheckContext& context) {
    constexpr std::array<std::int32_t, 4> kAnnounced = {17, 256, 1536, 4096};
    CheckResult result;
    Random random(context.seed);
    const std::int64_t blocks = context.Scaled(100000, 10000);
    const host::ModuleLoader module(context.modulePath);
    const RealtimeProbe probe;
    const RealtimeProbe::Counts before = probe.Read();

    // Two instances with the same settings and the same input: one in place, one not.
    Rig inPlace(module, 1);
    Rig outOfPlace(module, 2);
    const ParameterSpace space = ParameterSpace::Discover(*inPlace.plug);
    // One announced size holds for the whole run; the blocks below range from empty up to exactly
    // this many frames.
    const std::int32_t announced = kAnnounced[static_cast<std::size_t>(random.Between(0, 3))];
    inPlace.Prepare(announced, 48000);
    outOfPlace.Prepare(announced, 48000);

    std::int64_t frames = 0;
    for (std::int64_t block = 0; block < blocks; ++block) {
        // True for block 0 as well, so both instances have their settings before the first render.
        if (block % 1000 == 0) {
            // One draw seeds a separate generator for each instance, so both receive the same
            // parameter set and filter mode. Drawing from the shared generator inside the loop
            // would give them different settings, and the output comparison would mean nothing.
            const std::uint64_t settings = random.Engine()();
            for (Rig* rig : {&inPlace, &outOfPlace}) {
                Random same(settings);
                StoreRandomSet(*rig->plug, space, same, ParameterSpace::Kind::InRange);
                SetFilter(*rig->plug, space, true, static_cast<int>(settings % 2));
            }
        }
        const auto roll = random.Between(0, 19);
        // One block in twenty is empty and one in twenty has the full announced size; the others
        // are drawn from the range between, both ends included.
        const auto count = static_cast<std::int32_t>(roll == 0   ? 0
                                                     : roll == 1 ? announced
                                                                 : random.Between(0, announced));
        const auto size = static_cast<std::size_t>(count);
        // Allocated anew for each block at its exact length, so the guards lie directly against
        // the frames the module may touch.
        GuardedBuffer source(size);
        GuardedBuffer destination(size);
        GuardedBuffer shared(size);
        // Now and then a near-silent block, which takes the bypass.
        random.Noise(source.Data(), size, random.Chance(0.1) ? 1e-6f : 1.0f);
        // Old noise in the destination exposes frames the module leaves unwritten: they would hold
        // this noise here but the input in the shared buffer, and the comparison would fail.
        random.Noise(destination.Data(), size);
        // A copy taken before rendering, to tell afterwards whether the out-of-place call wrote to
        // its source.
        const Frames input(source.Data(), source.Data() + size);
        std::copy(source.Data(), source.Data() + size, shared.Data());

        RenderCounted(probe, *outOfPlace.plug, source.Data(), destination.Data(), count);
        RenderCounted(probe, *inPlace.plug, shared.Data(), shared.Data(), count);
        frames += count;

        const char* where = nullptr;
        std::ptrdiff_t guard = 0;
        for (auto [buffer, name] :
             {std::pair{&source, "source"}, std::pair{&destination, "destination"},
              std::pair{&shared, "in-place buffer"}}) {
            // Zero means the guards are intact. Stopping at the first touched buffer keeps the
            // offset and the name together for the message.
            if ((guard = buffer->TouchedGuard()) != 0) {
                where = name;
                break;
            }
        }
        const auto bytes = size * sizeof(VarnelStereoFrame);
        // The checks form one chain, so a block reports a single failure, with a damaged guard
        // taking precedence over differing contents.
        if (where)
            result.Fail(Format("block %lld of %d frames: %s written %td frames %s its end",
                               static_cast<long long>(block), count, where,
                               guard > 0 ? guard : -guard, guard > 0 ? "past" : "before"));
        else if (!Same(input.data(), source.Data(), bytes))
            result.Fail(Format("block %lld of %d frames: the input was changed out of place",
                               static_cast<long long>(block), count));
        else if (!Same(shared.Data(), destination.Data(), bytes))
            result.Fail(Format("block %lld of %d frames: in-place output differs from "
                               "out-of-place output",
                               static_cast<long long>(block), count));
        // The first bad block ends the run, before the summary figure and the probe's report.
        if (result.Failed())
            return result;
    }
    result.Figure(Format("%lld blocks, %lld frames, announced size %d",
                         static_cast<long long>(blocks), static_cast<long long>(frames),
                         announced));
    probe.Report(result, before, "the random blocks");
    return result;
}

} // namespace varnel::validate
