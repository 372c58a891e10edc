#pragma once

#include "ModuleLoader.h"
#include "ModuleReference.h"
#include "TestSignal.h"

#include <cstdint>
#include <memory>

// The module from the bundle's own copy, driven as tools/host drives it: what the adapter's
// output must equal.
namespace varnel::lv2::test {

struct ModuleReference : varnel::test::ModuleReference {
    ModuleReference(double sampleRate, std::int32_t blockSize)
        : varnel::test::ModuleReference(QUILLON_LV2_BUNDLE, sampleRate, blockSize) {}
};

// The module from the bundle, after the bundle's runtime library, as the adapter loads them.
std::shared_ptr<host::ModuleLoader> BundleModule();

using varnel::test::AllFinite;
using varnel::test::BitIdentical;
using varnel::test::TestSignal;

} // namespace varnel::lv2::test
