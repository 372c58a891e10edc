// The pixels per inch through VARNEL_PPI, which the DLL's own runtime reads when it starts.
#include "MainPpiOverride.h"

#include "HostSystem.h"

#include <cstdlib>

namespace varnel::host {

MainPpiOverride::MainPpiOverride(int ppi) {
    if (ppi <= 0)
        return;
    if (const char* set = std::getenv("VARNEL_PPI"))
        previous_ = set;
    SetEnvironment("VARNEL_PPI", std::to_string(ppi).c_str());
    active_ = true;
}

MainPpiOverride::~MainPpiOverride() {
    End();
}

void MainPpiOverride::End() {
    if (!active_)
        return;
    // An empty value removes the variable.
    SetEnvironment("VARNEL_PPI", previous_ ? previous_->c_str() : "");
    active_ = false;
}

} // namespace varnel::host
