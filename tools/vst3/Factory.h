#pragma once

#include "ComObject.h"

#include <string>

namespace varnel::vst3 {

// The plug-in factory that GetPluginFactory hands out: one audio-effect class, whose instances
// load the module from the bundle folder.
class Factory {
public:
    explicit Factory(std::string bundleFolder);

    // A new reference to a new factory; the host releases it.
    static void* Create(std::string bundleFolder);

private:
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object);
    static std::uint32_t V3_API AddRef(void* self);
    static std::uint32_t V3_API Release(void* self);
    static v3_result V3_API GetFactoryInfo(void* self, v3_factory_info* info);
    static std::int32_t V3_API NumClasses(void* self);
    static v3_result V3_API GetClassInfo(void* self, std::int32_t index, v3_class_info* info);
    static v3_result V3_API CreateInstance(void* self, const v3_tuid classId, const v3_tuid iid,
                                           void** instance);
    static v3_result V3_API GetClassInfo2(void* self, std::int32_t index, v3_class_info_2* info);
    static v3_result V3_API GetClassInfoUtf16(void* self, std::int32_t index,
                                              v3_class_info_3* info);
    static v3_result V3_API SetHostContext(void* self, v3_funknown** host);

    static const v3_plugin_factory_cpp kTable;

    InterfaceSlot<Factory> slot_{&kTable, this};
    RefCount refs_;
    std::string bundleFolder_; // UTF-8
};

} // namespace varnel::vst3
