// The records and the operation table as a host sees them: raw memory at fixed offsets.
#include "ElfSymbols.h"
#include "ModuleTest.h"

#include <cstring>

namespace varnel::host {
namespace {

// Copies the bytes instead of dereferencing a cast pointer, because some fields are not aligned
// for their type, such as the pointer at offset 4 of the info record.
template <typename T> T At(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(base) + offset, sizeof value);
    return value;
}

// The range is half open: 32 to 168 covers bytes 32 through 167 and stops before the host pointer
// at 168.
bool AllZero(const void* base, std::size_t from, std::size_t to) {
    const auto* bytes = static_cast<const std::uint8_t*>(base);
    for (std::size_t i = from; i < to; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

using ModuleContract = ModuleTest;

TEST_F(ModuleContract, PublicRecordAtFixedOffsets) {
    TestHost host;
    auto plug = Create(host, 0x5EED);
    const void* record = plug->Raw();

    EXPECT_NE(At<const void*>(record, 0), nullptr);
    EXPECT_EQ(At<std::intptr_t>(record, 8), 0x5EED);
    // The reads further down go through this pointer, so a null one has to end the test here.
    const auto* info = At<const std::uint8_t*>(record, 16);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(At<std::intptr_t>(record, 24), 0)
        << "no editor window before the first VARNEL_REQ_EDITOR";
    EXPECT_TRUE(AllZero(record, 32, 168));
    EXPECT_EQ(At<VarnelHost*>(record, 168), host.Raw());

    // The info record is packed: the 4-byte integer at 0 is followed directly by 8-byte pointers
    // at 4 and 12, then by integers at 20 and 24.
    EXPECT_EQ(At<std::int32_t>(info, 0), 1);
    EXPECT_STREQ(At<const char*>(info, 4), "Varnel Quillon");
    EXPECT_STREQ(At<const char*>(info, 12), "Quillon");
    EXPECT_EQ(At<std::int32_t>(info, 20), 0x00400000);
    EXPECT_EQ(At<std::int32_t>(info, 24), 12);
    EXPECT_TRUE(AllZero(info, 28, 160));
}

// Compares addresses, not contents: two equal copies would fail.
TEST_F(ModuleContract, InfoRecordIsSharedByInstances) {
    TestHost host;
    auto a = Create(host, 1);
    auto b = Create(host, 2);
    EXPECT_EQ(a->Raw()->Info, b->Raw()->Info);
    EXPECT_EQ(a->Raw()->Ops, b->Raw()->Ops);
}

// Compares the whole list, so an extra exported symbol fails as surely as a missing entry.
TEST_F(ModuleContract, ExportsOnlyTheEntry) {
    const DynamicSurface surface = ReadDynamicSurface(Module().Path());
    EXPECT_EQ(surface.exports, std::vector<std::string>{"CreatePlugInstance"});
}

TEST_F(ModuleContract, UnusedSlotsAndSetHostValueChangeNothing) {
    TestHost host;
    auto plug = Create(host);
    VarnelPlug* raw = plug->Raw();
    // Drops whatever was recorded during creation, so the checks at the end see only what these
    // calls cause.
    host.ClearRecords();

    raw->Ops->EmptyOperation(raw);
    for (VarnelEmptySlot slot : raw->Ops->Unused)
        slot(raw);
    raw->Ops->AnimationFrame(raw);
    // Both calls must return 0, and parameter 0 must still read 127 afterwards, not 99 or 5.
    EXPECT_EQ(raw->Ops->SetHostValue(raw, 1, 99), 0);
    EXPECT_EQ(raw->Ops->SetHostValue(raw, 2, 5), 0);

    EXPECT_TRUE(host.Requests().empty());
    EXPECT_TRUE(host.Hints().empty());
    EXPECT_EQ(plug->ReadParameter(0), 127);
}

} // namespace
} // namespace varnel::host
