/*
 * Describes one effect class to the host and creates its instances. A host reads the class count
 * and a class record, then passes the class id from that record to CreateInstance, which builds an
 * EffectObject from the stored bundle folder. The three record versions are filled by shared
 * templates, so they can't disagree.
 */
#include "Factory.h"

#include "ClassIds.h"
#include "EffectObject.h"
#include "Guarded.h"
#include "ProductInfo.h"
#include "Vst3Strings.h"

#include <string_view>

namespace varnel::vst3 {

namespace {

// The largest signed 32-bit value, so the class record sets no practical limit on instances.
constexpr std::int32_t kManyInstances = 0x7FFFFFFF;
constexpr std::int32_t kUnicodeFactory = 0x10;
constexpr const char* kAudioEffectCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Filter";
constexpr const char* kInterfaceVersion = "VST 3.7";

} // namespace

// Hosts call by position, so the order is fixed. Each version's methods follow those of the
// version before, which lets one table serve all the factory interfaces.
const v3_plugin_factory_cpp Factory::kTable = {
    {&Factory::QueryInterface, &Factory::AddRef, &Factory::Release},
    {&Factory::GetFactoryInfo, &Factory::NumClasses, &Factory::GetClassInfo,
     &Factory::CreateInstance},
    {&Factory::GetClassInfo2},
    {&Factory::GetClassInfoUtf16, &Factory::SetHostContext},
};

Factory::Factory(std::string bundleFolder) : bundleFolder_(std::move(bundleFolder)) {}

// Nothing here keeps the new object: it lives until Release brings its count to zero.
void* Factory::Create(std::string bundleFolder) {
    return (new Factory(std::move(bundleFolder)))->slot_.Pointer();
}

v3_result Factory::QueryInterface(void* self, const v3_tuid iid, void** object) {
    if (!object)
        return V3_INVALID_ARG;
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_factory_iid) ||
        SameId(iid, v3_plugin_factory_2_iid) || SameId(iid, v3_plugin_factory_3_iid)) {
        // Counted before the pointer goes out: each successful query owes one Release.
        AddRef(self);
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

std::uint32_t Factory::AddRef(void* self) {
    return InterfaceSlot<Factory>::From(self).refs_.Add();
}

std::uint32_t Factory::Release(void* self) {
    Factory& factory = InterfaceSlot<Factory>::From(self);
    const std::uint32_t left = factory.refs_.Release();
    if (left == 0)
        delete &factory;
    // The count was copied out above because the factory may be gone by now.
    return left;
}

v3_result Factory::GetFactoryInfo(void*, v3_factory_info* info) {
    if (!info)
        return V3_INVALID_ARG;
    *info = {};
    CopyUtf8(host::product::kVendor, info->vendor);
    CopyUtf8(host::product::kWebPage, info->url);
    // The address without its scheme.
    const std::string_view mail = host::product::kMaintainerMail;
    // For "mailto:x" rfind gives 6 and the text from 7 on is kept. Without a colon, npos + 1 wraps
    // to 0 and the whole text stays.
    CopyUtf8(mail.substr(mail.rfind(':') + 1), info->email);
    info->flags = kUnicodeFactory;
    return V3_OK;
}

std::int32_t Factory::NumClasses(void*) {
    return 1;
}

namespace {

// A class's text field, in the field's own encoding.
template <std::size_t N> void CopyText(std::string_view text, char (&field)[N]) {
    CopyUtf8(text, field);
}
// The field's type picks the overload, so one template fills both the char and the UTF-16 records;
// N is deduced from the array.
template <std::size_t N> void CopyText(std::string_view text, std::int16_t (&field)[N]) {
    CopyUtf16(text, field);
}

// What the three versions of the class record share.
template <class Info> v3_result DescribeClass(std::int32_t index, Info* info) {
    // Index 0 is the only class, in step with NumClasses.
    if (index != 0 || !info)
        return V3_INVALID_ARG;
    *info = {};
    std::copy(kEffectClassId.begin(), kEffectClassId.end(), info->class_id);
    info->cardinality = kManyInstances;
    CopyUtf8(kAudioEffectCategory, info->category);
    CopyText(host::product::kName, info->name);
    return V3_OK;
}

// The later versions' additions.
template <class Info> v3_result DescribeClassFully(std::int32_t index, Info* info) {
    // This must come first: DescribeClass clears the whole record and would wipe the fields set
    // below.
    if (const v3_result result = DescribeClass(index, info); result != V3_OK)
        return result;
    CopyUtf8(kSubCategories, info->sub_categories);
    CopyText(host::product::kVendor, info->vendor);
    CopyText(host::product::kVersion, info->version);
    CopyText(kInterfaceVersion, info->sdk_version);
    return V3_OK;
}

} // namespace

v3_result Factory::GetClassInfo(void*, std::int32_t index, v3_class_info* info) {
    return DescribeClass(index, info);
}

v3_result Factory::GetClassInfo2(void*, std::int32_t index, v3_class_info_2* info) {
    return DescribeClassFully(index, info);
}

v3_result Factory::GetClassInfoUtf16(void*, std::int32_t index, v3_class_info_3* info) {
    return DescribeClassFully(index, info);
}

// The context is not used, so no reference to it is taken.
v3_result Factory::SetHostContext(void*, v3_funknown**) {
    return V3_OK;
}

v3_result Factory::CreateInstance(void* self, const v3_tuid classId, const v3_tuid iid,
                                  void** instance) {
    if (!instance)
        return V3_INVALID_ARG;
    *instance = nullptr;
    if (!SameId(classId, kEffectClassId.data()))
        return V3_NO_INTERFACE;
    // The constructor throws when the module can't be loaded, and no exception may cross into the
    // host. The instance pointer is already null by then.
    return host::Guarded<v3_result>("Quillon.vst3", V3_INTERNAL_ERR, [&] {
        auto* effect = new EffectObject(InterfaceSlot<Factory>::From(self).bundleFolder_);
        // The host's reference comes from the query; the one of construction goes.
        const v3_result result = EffectObject::QueryInterface(effect->Pointer(), iid, instance);
        // On success the count goes 1, 2, 1 and the host owns the effect. For an unsupported
        // interface the query adds nothing, so this release frees it. Releasing before the query
        // would destroy the effect too early.
        EffectObject::Release(effect->Pointer());
        return result;
    });
}

} // namespace varnel::vst3
