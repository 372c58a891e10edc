#pragma once

#include "TestHost.h"
#include "plugin/PlugHelper.h"
#include "plugin/TestPlug.h"

#include <gtest/gtest.h>

#include <memory>

namespace varnel {

// The effect linked in directly, for what a host cannot see: engine variables, controls, lists.
class PlugFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ModuleLoad();
        plug = std::make_unique<TTestPlug>(host.Raw(), 7);
    }
    void TearDown() override {
        plug.reset();
        ModuleUnload();
    }

    std::int32_t Store(int index, std::int32_t value, std::int32_t flags = VARNEL_PF_STORE) {
        return plug->HandleParameter(index, value, flags);
    }

    host::TestHost host;
    std::unique_ptr<TTestPlug> plug;
};

} // namespace varnel
