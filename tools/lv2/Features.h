#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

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

// The host's URID map, or null.
inline LV2_URID_Map* FindMap(const LV2_Feature* const* features) {
    return static_cast<LV2_URID_Map*>(const_cast<void*>(FindFeature(features, LV2_URID__map)));
}

// The value of the host's option with that key and type (both URIs), or null when the host
// gives none (or no URID map to name them).
inline const void* FindOption(const LV2_Feature* const* features, const char* key,
                              const char* type) {
    LV2_URID_Map* map = FindMap(features);
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
    if (!map || !options)
        return nullptr;
    const LV2_URID keyId = map->map(map->handle, key);
    const LV2_URID typeId = map->map(map->handle, type);
    for (; options->key != 0; ++options) {
        if (options->key == keyId && options->type == typeId && options->value)
            return options->value;
    }
    return nullptr;
}

} // namespace varnel::lv2
