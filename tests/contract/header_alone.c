/* The contract header must compile on its own in a C11 host. */
#include "varnel/plugin.h"

int varnel_header_alone_c(void) {
    return VARNEL_SLOT_COUNT;
}
