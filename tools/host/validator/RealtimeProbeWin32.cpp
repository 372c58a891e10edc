// The probe's view of the import-table hooks that this program sets in the modules it loads.
#include "RealtimeHooksWin32.h"
#include "Workbench.h"

namespace varnel::validate {

RealtimeProbe::RealtimeProbe() {
    rthooks::Install();
    enter_ = rthooks::Enter;
    leave_ = rthooks::Leave;
    counts_ = rthooks::Counts;
}

void RealtimeProbe::Enter() const {
    enter_();
}

void RealtimeProbe::Leave() const {
    leave_();
}

RealtimeProbe::Counts RealtimeProbe::Read() const {
    long raw[5] = {};
    counts_(raw);
    return {raw[0], raw[1], raw[2], raw[3], raw[4]};
}

} // namespace varnel::validate
