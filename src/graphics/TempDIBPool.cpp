/*
 * Lends out 32-bit scratch bitmaps and takes them back for reuse. A bitmap counts as free while
 * its clip's left edge holds a marker value; acquiring sets an ordinary clip and releasing writes
 * the marker back. Entries own their bitmaps by pointer, so a lent reference survives growth of
 * the pool.
 */
#include "graphics/DIB.h"

#include <algorithm>
#include <vector>

namespace varnel {

namespace {

struct PoolEntry {
    std::unique_ptr<TDIB> dib;
    DIBMemory memory = DIBMemory::Section;
};

// Lives from first use until the module unloads; only the window thread uses it.
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}

bool IsFree(const TDIB& dib) {
    return dib.GetClipRect().left == TDIB::kPoolFreeMarker;
}

} // namespace

TDIB& AcquireTempDIB(int32_t width, int32_t height, DIBMemory memory) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto& pool = Pool();
    const auto fits = [&](const PoolEntry& e) {
        // A request for section memory refuses a memory-only entry, while a memory-only request
        // takes either kind.
        return IsFree(*e.dib) &&
               !(memory == DIBMemory::Section && e.memory == DIBMemory::MemoryOnly);
    };
    auto entry = std::find_if(pool.begin(), pool.end(), fits);
    if (entry == pool.end()) {
        pool.push_back({TDIB::CreateSized(width, height, 32, memory), memory});
        entry = pool.end() - 1;
    }
    TDIB& dib = *entry->dib;
    if (dib.Empty() || dib.Width() < width || dib.Height() < height) {
        dib.Reallocate(width, height, 32, entry->memory);
    }
    if (dib.Empty() || dib.Width() < width || dib.Height() < height || dib.BitCount() != 32) {
        throw EInvalidDIB();
    }
    dib.MoveOrigin(-dib.OriginX(), -dib.OriginY());
    // Marks the entry as taken. The bitmap may be larger than requested, so this clip is what
    // carries the requested size.
    dib.SetClipRect({0, 0, width, height});
    return dib;
}

void ReleaseTempDIB(TDIB& dib) {
    auto& pool = Pool();
    const auto entry = std::find_if(pool.begin(), pool.end(),
                                    [&](const PoolEntry& e) { return e.dib.get() == &dib; });
    if (entry == pool.end()) {
        throw EInvalidDIB();
    }
    if (entry->memory == DIBMemory::MemoryOnly) {
        dib.SetSize(0, 0, 32);
    }
    dib.SetClipRect({TDIB::kPoolFreeMarker, 0, 0, 0});
}

} // namespace varnel
