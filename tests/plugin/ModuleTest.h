#pragma once

#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace varnel::host {

// Loads the built module once per suite; each test creates instances on its own hosts.
class ModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = std::make_unique<ModuleLoader>(ModuleLoader::DefaultModulePath());
    }
    static void TearDownTestSuite() { module_.reset(); }

    static std::unique_ptr<PluginInstance> Create(TestHost& host, std::intptr_t tag = 7) {
        return std::make_unique<PluginInstance>(module_->Entry(), host, tag);
    }
    static const ModuleLoader& Module() { return *module_; }

private:
    inline static std::unique_ptr<ModuleLoader> module_;
};

} // namespace varnel::host
