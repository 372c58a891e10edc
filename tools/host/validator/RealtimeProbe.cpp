// The probe's view of the interposer that the runner preloads into each check's process.
#include "Workbench.h"

#include <dlfcn.h>

namespace varnel::validate {

RealtimeProbe::RealtimeProbe() {
    // RTLD_DEFAULT searches the process's global scope, where a preloaded library is found;
    // without the preload, the lookups give null.
    enter_ = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "varnel_rt_enter"));
    leave_ = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "varnel_rt_leave"));
    counts_ = reinterpret_cast<void (*)(long*)>(dlsym(RTLD_DEFAULT, "varnel_rt_counts"));
    // A partial set counts as none, so testing enter_ alone covers all three pointers.
    if (!enter_ || !leave_ || !counts_)
        enter_ = nullptr;
}

void RealtimeProbe::Enter() const {
    if (enter_)
        enter_();
}

void RealtimeProbe::Leave() const {
    if (enter_)
        leave_();
}

RealtimeProbe::Counts RealtimeProbe::Read() const {
    Counts counts;
    if (!enter_)
        return counts;
    // Slots follow the interposer's Counter order.
    long raw[5] = {};
    counts_(raw);
    counts = {raw[0], raw[1], raw[2], raw[3], raw[4]};
    return counts;
}

} // namespace varnel::validate
