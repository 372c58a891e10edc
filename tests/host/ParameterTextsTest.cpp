// The module's texts for raw values and the values of typed texts, and the numbers read from
// them.
#include "ParameterTexts.h"
#include "AdapterCore.h"
#include "ModuleLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace varnel::host {
namespace {

// Words, lone signs and lone dots are no numbers: "impact = preserve x 2" gives 2, and "a - b . c"
// gives nothing. Every expected value is exact in binary, so plain equality on doubles is enough.
TEST(FirstNumber, ReadsTheFirstSignedNumberOfAText) {
    const std::pair<std::string_view, std::optional<double>> cases[] = {
        {"100%", 100.0},
        {"-3.5 dB", -3.5},
        {"+6 dB", 6.0},
        {"-.5 dB", -0.5},
        {".25", 0.25},
        {"50.0% dry / 50.0% wet", 50.0},
        {"impact = preserve x 2", 2.0},
        {"1.5e3 samples", 1500.0},
        {"-", std::nullopt},
        {"loud", std::nullopt},
        {"", std::nullopt},
        {"a - b . c", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FirstNumber(text), expected) << text;
}

// Hosts may ask from more than one thread: each answer is the one asked for, as if alone.
TEST(ParameterTexts, TwoThreadsAskingAtOnceEachGetTheirOwnAnswers) {
    const std::string folder =
        std::filesystem::path(ModuleLoader::DefaultModulePath()).parent_path().string();
    const AdapterCore core(folder, 44100, 512);
    ParameterTexts texts(folder, core.Catalog());
    constexpr int kPreserve = 10;
    constexpr int kDryWet = 1;
    std::vector<std::string> expected;
    // These 21 answers are taken before the second thread exists. Entry k belongs to the raw value
    // k x 2205, which is how that thread finds its question again.
    for (std::int32_t raw = 0; raw <= 44100; raw += 2205)
        expected.push_back(texts.Text(kPreserve, raw));
    const auto fiftyPercent = texts.Value(kDryWet, "50.0% dry / 50.0% wet");
    ASSERT_EQ(fiftyPercent, 64);

    // Holds the second thread in a spin until this one is about to start its own loop, so that the
    // two loops overlap.
    std::atomic<bool> go{false};
    // Only the second thread writes this list, and it is read after the join, so it needs no lock.
    std::vector<std::string> wrong;
    std::thread other([&] {
        while (!go.load()) {
        }
        for (int round = 0; round < 100; ++round)
            for (std::size_t k = 0; k < expected.size(); ++k)
                if (texts.Text(kPreserve, static_cast<std::int32_t>(k * 2205)) != expected[k])
                    wrong.push_back(expected[k]);
    });
    go.store(true);
    int wrongValues = 0;
    for (int round = 0; round < 100; ++round)
        wrongValues += texts.Value(kDryWet, "50.0% dry / 50.0% wet") != fiftyPercent;
    other.join();
    EXPECT_EQ(wrongValues, 0);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong texts, the first for " << wrong.front();
}

} // namespace
} // namespace varnel::host
