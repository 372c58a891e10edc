#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace varnel::lv2 {

// The data of the host's feature with that URI, or null when the host does not offer it.
inline const void* FindFeature(const LV2_Feature* const* features, const char* uri) {
    for (; features && *features; ++features) {
        if (std::strcmp((*features)->URI, uri) == 0)
            return (*features)->data;
    }
    return nullptr;
}

} // namespace varnel::lv2
