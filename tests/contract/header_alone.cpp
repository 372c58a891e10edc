// The contract header must compile on its own in a C++20 host.
#include "varnel/plugin.h"

int varnel_header_alone_cpp() {
    return VARNEL_SLOT_COUNT;
}
