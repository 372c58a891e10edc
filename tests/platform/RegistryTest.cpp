// The registry reader of the Win32 backend, against the prefix's real registry.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace varnel::platform {
namespace {

constexpr wchar_t kChurnKey[] = L"Software\\Korvane\\Tests\\RegistryChurn";

// Another program may delete the key and make it again while it is read (a settings tool, a
// second product): each read ends, with what it got. An endless read stops the test program,
// which has no other way out of it.
TEST(Registry, AReadEndsWhenTheKeyIsDeletedMeanwhile) {
    std::atomic<bool> stop = false;
    std::thread churn([&] {
        while (!stop.load()) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, kChurnKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) == ERROR_SUCCESS) {
                const DWORD value = 2;
                for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"})
                    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof value);
                RegCloseKey(key);
            }
            RegDeleteKeyW(HKEY_CURRENT_USER, kChurnKey);
        }
    });
    auto reads = std::async(std::launch::async, [] {
        std::size_t most = 0;
        for (int i = 0; i < 2000; ++i)
            most = std::max(
                most, ReadUserRegistryValues("Software\\Korvane\\Tests\\RegistryChurn").size());
        return most;
    });
    if (reads.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "a read of the key did not end";
        std::fflush(stdout);
        std::_Exit(1);
    }
    stop = true;
    churn.join();
    EXPECT_LE(reads.get(), 8u);
    RegDeleteKeyW(HKEY_CURRENT_USER, kChurnKey);
}

} // namespace
} // namespace varnel::platform
