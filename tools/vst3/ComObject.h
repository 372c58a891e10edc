#pragma once

#include "Travesty.h"

#include <atomic>
#include <cstdint>

namespace varnel::vst3 {

// One interface of an object as a host holds it: the address of this slot is the interface
// pointer, its first word the function table, so every entry finds its object from `self`.
template <class Owner> struct InterfaceSlot {
    const void* table;
    Owner* owner;

    static Owner& From(void* self) { return *static_cast<InterfaceSlot*>(self)->owner; }
    void** Pointer() { return reinterpret_cast<void**>(this); }
};

// The reference count of an object shared with a host; the object deletes itself at zero.
class RefCount {
public:
    std::uint32_t Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count left; the caller deletes the object at zero.
    std::uint32_t Release() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<std::uint32_t> count_{1};
};

inline bool SameId(const v3_tuid a, const v3_tuid b) {
    return v3_tuid_match(a, b);
}

// Calls on an interface pointer that a host hands over.
template <class T> std::uint32_t Unref(T** object) {
    return reinterpret_cast<v3_funknown*>(*object)->unref(object);
}

template <class T> std::uint32_t Ref(T** object) {
    return reinterpret_cast<v3_funknown*>(*object)->ref(object);
}

// The interface `iid` of a host's object, referenced, or nullptr.
template <class Wanted, class T> Wanted** Query(T** object, const v3_tuid iid) {
    void* found = nullptr;
    if (!object ||
        reinterpret_cast<v3_funknown*>(*object)->query_interface(object, iid, &found) != V3_OK)
        return nullptr;
    return static_cast<Wanted**>(found);
}

// The function table of an interface past its three reference-counting entries.
template <class Table, class T> const Table& Methods(T** object) {
    return *reinterpret_cast<const Table*>(reinterpret_cast<const std::uint8_t*>(*object) +
                                           sizeof(v3_funknown));
}

// The whole function table of an interface, for the ones with more than one part (a component's
// is reference counting, the plug-in base, then its own entries).
template <class Table, class T> const Table& WholeTable(T** object) {
    return *reinterpret_cast<const Table*>(*object);
}

} // namespace varnel::vst3
