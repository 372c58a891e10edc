// State: round trips through a fresh instance, streams that fail or end early, and hostile
// blobs, each followed by a render that must stay finite.
#include "Checks.h"
#include "HostStream.h"
#include "Workbench.h"

#include <cstring>

namespace varnel::validate {

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Save(const host::PluginInstance& plug) {
    host::MemoryStream stream;
    plug.Save(stream);
    return stream.Bytes();
}

// Restores the bytes and renders noise; false when the output is not finite.
bool RestoreAndRender(const host::PluginInstance& plug, Random& random,
                      host::MemoryStream& stream) {
    // Refusing the state is no failure here; what matters is that the instance still renders
    // finite output afterwards.
    plug.Restore(stream);
    // The instance must already be prepared for blocks of 64 frames, as the callers' shared rig
    // is.
    Frames in(64);
    Frames out(64);
    random.Noise(in.data(), in.size());
    plug.Render(in.data(), out.data(), 64);
    SampleScan scan;
    scan.Add(out.data(), out.size());
    return !scan.NonFinite();
}

// Two digits for each byte, so 10 and 255 give "0aff" and the text can be turned back into the
// same bytes.
std::string Hex(const Bytes& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes)
        text += Format("%02x", b);
    return text;
}

} // namespace

CheckResult CheckState(const CheckContext& context) {
    CheckResult result;
    Random random(context.seed);
    const host::ModuleLoader module(context.modulePath);

    // Round trips: saved, restored into a fresh instance, saved again.
    const std::int64_t roundTrips = context.Scaled(1000, 200);
    std::size_t stateSize = 0;
    for (std::int64_t i = 0; i < roundTrips; ++i) {
        Rig original(module);
        const ParameterSpace space = ParameterSpace::Discover(*original.plug);
        // The draw is cast straight to Kind, so its enumerators must keep the values 0 to 2.
        const auto kind = static_cast<ParameterSpace::Kind>(random.Between(0, 2));
        StoreRandomSet(*original.plug, space, random, kind);
        const Bytes first = Save(*original.plug);
        // A new instance holds nothing of the original, so whatever matches in the second save did
        // not linger from the first.
        Rig fresh(module);
        host::MemoryStream stream(first);
        fresh.plug->Restore(stream);
        const Bytes second = Save(*fresh.plug);
        stateSize = first.size();
        // The saved bytes are compared, not the parameters, so a value that restoring alters in
        // the state shows up here.
        if (first != second) {
            result.Fail(Format("round trip %lld differs: saved %s, after restoring %s",
                               static_cast<long long>(i), Hex(first).c_str(), Hex(second).c_str()));
            return result;
        }
    }
    result.Figure(Format("%lld round trips of %zu bytes identical",
                         static_cast<long long>(roundTrips), stateSize));

    // This one instance takes every state from here on without being reset, so each lands on
    // whatever the one before left behind.
    Rig rig(module);
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    rig.Prepare(64, 48000);
    StoreRandomSet(*rig.plug, space, random, ParameterSpace::Kind::InRange);
    const Bytes valid = Save(*rig.plug);

    // A stream whose every call fails, for restoring and for saving.
    host::MemoryStream failing(valid);
    failing.SetFailing(true);
    if (!RestoreAndRender(*rig.plug, random, failing))
        result.Fail("non-finite output after restoring from a failing stream");
    // Nothing is compared after this save; it only has to return.
    rig.plug->Save(failing);

    // Every truncation of a valid state, and oversized ones.
    for (std::size_t length = 0; length <= valid.size() && !result.Failed(); ++length) {
        const auto end = valid.begin() + static_cast<std::ptrdiff_t>(length);
        host::MemoryStream shortStream(Bytes(valid.begin(), end));
        if (!RestoreAndRender(*rig.plug, random, shortStream))
            result.Fail(Format("non-finite output after a state cut to %zu bytes", length));
    }
    for (int i = 0; i < 20 && !result.Failed(); ++i) {
        Bytes big = valid;
        // The valid state stays intact at the front, followed by 1 to 65536 random bytes.
        big.resize(valid.size() + static_cast<std::size_t>(random.Between(1, 65536)));
        for (std::size_t b = valid.size(); b < big.size(); ++b)
            big[b] = static_cast<std::uint8_t>(random.Between(0, 255));
        host::MemoryStream stream(big);
        if (!RestoreAndRender(*rig.plug, random, stream))
            result.Fail(
                Format("non-finite output after an oversized state of %zu bytes", big.size()));
    }
    // Covers the failing stream as well, whose failure skips both loops above.
    if (result.Failed())
        return result;
    result.Figure(Format("failing stream, %zu truncations and 20 oversized states survived",
                         valid.size() + 1));

    // Hostile blobs: random bytes, and valid states with bytes replaced.
    const std::int64_t blobs = context.Scaled(100000, 10000);
    for (std::int64_t i = 0; i < blobs; ++i) {
        Bytes blob;
        // An empty valid state has no byte to replace, so it takes the random branch every time.
        // Random blobs run from nothing to twice the valid length.
        if (random.Chance(0.5) || valid.empty()) {
            blob.resize(static_cast<std::size_t>(random.Between(0, 2 * valid.size())));
            for (auto& b : blob)
                b = static_cast<std::uint8_t>(random.Between(0, 255));
        } else {
            blob = valid;
            const auto last = static_cast<std::int64_t>(blob.size()) - 1;
            // Up to eight replacements: positions may repeat and a draw may equal the old byte, so
            // fewer bytes may differ, or none.
            for (auto n = random.Between(1, 8); n > 0; --n)
                blob[static_cast<std::size_t>(random.Between(0, last))] =
                    static_cast<std::uint8_t>(random.Between(0, 255));
        }
        host::MemoryStream stream(blob);
        if (!RestoreAndRender(*rig.plug, random, stream)) {
            // The blob is printed in full so that it can be restored again, though the instance
            // had also taken all the earlier ones.
            result.Fail(Format("non-finite output after restoring blob %s", Hex(blob).c_str()));
            return result;
        }
    }
    result.Figure(
        Format("%lld hostile blobs restored, output finite", static_cast<long long>(blobs)));
    return result;
}

} // namespace varnel::validate
