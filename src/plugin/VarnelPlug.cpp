/*
 * Bridges the host's C operation table to the virtual methods of TVarnelPlug. The constructor puts
 * the table in the public record, the host calls an entry with that record, and the entry finds
 * the object through FromPublic and forwards the call. Calls in the other direction go through
 * Request and the host's own table. The base methods are neutral defaults, so a derived class
 * overrides just the operations it supports.
 */
#include "plugin/VarnelPlug.h"

#include "platform/Lifetime.h"
#include "plugin/PlugHelper.h"

#include <cstddef>

namespace varnel {

namespace {

// The C entry points. No exception may cross into the host, which may be written in C.

void DestroyInstance(VarnelPlug* self) {
    // The record lies inside the object, so self dangles after this delete; the check below relies
    // on the module's helper alone, and a null helper skips the shutdown.
    delete TVarnelPlug::FromPublic(self);
    // The runtime's threads end with the last instance, while they still can: the module may be
    // unloaded next.
    if (const TPlugHelper* helper = TPlugHelper::Module(); helper && helper->Instances().empty())
        platform::EndIdleWorkers();
}

std::intptr_t HandleRequest(VarnelPlug* self, std::int32_t code, std::int32_t index,
                            std::intptr_t value) {
    try {
        return TVarnelPlug::FromPublic(self)->HandleRequest(code, index, value);
    } catch (...) {
        return 0;
    }
}

void EmptyOperation(VarnelPlug*) {}

void SaveRestoreState(VarnelPlug* self, VarnelStream* stream, bool save) {
    try {
        TVarnelPlug::FromPublic(self)->SaveRestoreState(stream, save);
    } catch (...) {
    }
}

void GetName(VarnelPlug* self, std::int32_t section, std::int32_t index, std::intptr_t value,
             char* buffer) {
    try {
        TVarnelPlug::FromPublic(self)->GetName(section, index, value, buffer);
    } catch (...) {
    }
}

std::int32_t SetHostValue(VarnelPlug* self, std::int32_t kind, std::int32_t value) {
    return TVarnelPlug::FromPublic(self)->SetHostValue(kind, value);
}

std::int32_t HandleParameter(VarnelPlug* self, std::int32_t index, std::int32_t value,
                             std::int32_t flags) {
    try {
        return TVarnelPlug::FromPublic(self)->HandleParameter(index, value, flags);
    } catch (...) {
        // A failed call hands the value back unchanged, as the base method does.
        return value;
    }
}

void RenderBlock(VarnelPlug* self, VarnelStereoFrame* source, VarnelStereoFrame* destination,
                 std::int32_t count) {
    TVarnelPlug::FromPublic(self)->RenderBlock(source, destination, count);
}

void UnusedSlot(VarnelPlug*) {}

void ShowHintMessage(VarnelPlug* self, const char16_t* text) {
    try {
        // A string view must not be built from a null pointer, so null text arrives as an empty
        // view.
        TVarnelPlug::FromPublic(self)->ShowHintMessage(text ? std::u16string_view(text)
                                                            : std::u16string_view());
    } catch (...) {
    }
}

const char16_t* GetNamePath(VarnelPlug* self) {
    try {
        return TVarnelPlug::FromPublic(self)->GetNamePath();
    } catch (...) {
        // The literal has static storage, so the pointer stays valid after a failed call.
        return u"";
    }
}

void AnimationFrame(VarnelPlug* self) {
    try {
        TVarnelPlug::FromPublic(self)->AnimationFrame();
    } catch (...) {
    }
}

// Filled by position: the entries must stay in the member order of VarnelPlugOps. Instances share
// this one table and are told apart by the record passed in.
constexpr VarnelPlugOps kOperations = {
    DestroyInstance,
    HandleRequest,
    EmptyOperation,
    SaveRestoreState,
    GetName,
    SetHostValue,
    HandleParameter,
    RenderBlock,
    {UnusedSlot, UnusedSlot, UnusedSlot, UnusedSlot, UnusedSlot, UnusedSlot, UnusedSlot, UnusedSlot,
     UnusedSlot, UnusedSlot, UnusedSlot, UnusedSlot},
    ShowHintMessage,
    GetNamePath,
    AnimationFrame,
};

} // namespace

TVarnelPlug::TVarnelPlug(VarnelHost* host, std::intptr_t tag) {
    shell_.record.Ops = &kOperations;
    shell_.record.HostTag = tag;
    shell_.record.Host = host;
    // FromPublic depends on this pointer, so it must be set before the host can call through the
    // record.
    shell_.owner = this;
}

TVarnelPlug* TVarnelPlug::FromPublic(VarnelPlug* record) {
    // The record is the first member of the shell, so both share one address.
    static_assert(offsetof(Shell, record) == 0);
    // Holds only for a record embedded in a Shell; the owner is read from the memory right behind
    // it, and null is not checked.
    return reinterpret_cast<Shell*>(record)->owner;
}

std::intptr_t TVarnelPlug::Request(std::int32_t code, std::intptr_t index,
                                   std::intptr_t value) const {
    VarnelHost* host = Host();
    return host->Ops->Request(host, HostTag(), code, index, value);
}

std::intptr_t TVarnelPlug::HandleRequest(std::int32_t, std::int32_t, std::intptr_t) {
    return 0;
}

void TVarnelPlug::SaveRestoreState(VarnelStream*, bool) {}

void TVarnelPlug::GetName(std::int32_t, std::int32_t, std::intptr_t, char*) {}

std::int32_t TVarnelPlug::SetHostValue(std::int32_t, std::int32_t) {
    return 0;
}

std::int32_t TVarnelPlug::HandleParameter(std::int32_t, std::int32_t value, std::int32_t) {
    return value;
}

void TVarnelPlug::RenderBlock(StereoFrame*, StereoFrame*, std::int32_t) {}

void TVarnelPlug::ShowHintMessage(std::u16string_view) {}

const char16_t* TVarnelPlug::GetNamePath() {
    return u"";
}

} // namespace varnel
