// Editor automation: the host moves parameters (from its user-interface thread and from
// another one) while the editor is shown; once the editor has settled, its picture is the
// picture of a fresh instance restored from the same state, bit for bit.
#include "Checks.h"
#include "EditorBench.h"
#include "HostStream.h"
#include "Workbench.h"

#include <thread>

namespace varnel::validate {

namespace {

void Automate(const host::PluginInstance& plug, const ParameterSpace& space, Random& random,
              std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int32_t>(random.Between(0, space.Count() - 1));
        std::int32_t flags = VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL;
        std::int32_t value = space.Draw(random, index, ParameterSpace::Kind::InRange);
        if (random.Chance(0.25)) {
            flags |= VARNEL_PF_NORMALIZED;
            value = static_cast<std::int32_t>(random.Between(0, VARNEL_NORMALIZED_MAX));
        }
        if (random.Chance(0.2))
            flags |= VARNEL_PF_SHOW_TEXT;
        plug.Parameter(index, value, flags);
    }
}

} // namespace

CheckResult CheckEditorAutomation(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    Random random(context.seed);
    const std::int64_t rounds = context.Scaled(20, 3);
    const std::int64_t bursts = context.Scaled(40, 10);
    const host::ModuleLoader module(context.modulePath);
    HostWindow window(0, 0);

    long changes = 0;
    for (std::int64_t round = 0; round < rounds && !result.Failed(); ++round) {
        host::MemoryStream state;
        Picture automated;
        int idle = 0;
        {
            Rig rig(module, 0x300 + round);
            const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
            if (!ShowEditor(*rig.plug, window.Handle()))
                return NoEditor();
            idle = IdleCallbacksOfShownEditor();
            for (std::int64_t burst = 0; burst < bursts; ++burst) {
                const std::int64_t count = random.Between(1, 20);
                if (random.Chance(0.5)) {
                    Automate(*rig.plug, space, random, count);
                } else {
                    // The host's automation thread; the editor catches up when it pumps.
                    Random own(random.Engine()());
                    std::thread automation([&] { Automate(*rig.plug, space, own, count); });
                    automation.join();
                }
                changes += count;
                RunFrames(static_cast<int>(random.Between(0, 3)));
            }
            // Last, every parameter once in index order, as a host sends a whole set. A module
            // may derive one parameter from others as they arrive (and its restore does so in
            // the same order); after a whole set both instances have derived alike.
            const auto sweep = [&] {
                for (int index = 0; index < space.Count(); ++index) {
                    rig.plug->Parameter(index,
                                        space.Draw(random, index, ParameterSpace::Kind::InRange),
                                        VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
                }
            };
            if (random.Chance(0.5)) {
                sweep();
            } else {
                std::thread automation(sweep);
                automation.join();
            }
            changes += space.Count();
            if (!Settle(idle))
                result.Fail(Format("round %lld: the editor's animations did not settle within "
                                   "10 s",
                                   static_cast<long long>(round)));
            automated = WholePicture(*rig.plug);
            rig.plug->Save(state);
            HideEditor(*rig.plug);
        }
        Rig fresh(module, 0x400 + round);
        state.Rewind();
        fresh.plug->Restore(state);
        ShowEditor(*fresh.plug, window.Handle());
        if (!Settle(idle))
            result.Fail(Format("round %lld: the restored editor did not settle within 10 s",
                               static_cast<long long>(round)));
        const Picture restored = WholePicture(*fresh.plug);
        HideEditor(*fresh.plug);
        if (automated.width == 0 || automated.height == 0)
            result.Fail("the editor paints no picture");
        else if (const std::string difference = PictureDifference(automated, restored);
                 !difference.empty())
            result.Fail(Format("round %lld: the automated editor's picture is not the restored "
                               "one's: ",
                               static_cast<long long>(round)) +
                        difference);
    }
    result.Figure(Format("%lld rounds, %ld parameter changes while shown",
                         static_cast<long long>(rounds), changes));
    return result;
}

} // namespace varnel::validate
