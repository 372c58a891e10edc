// The numbers read from the texts a user types.
#include "ParameterTexts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

namespace varnel::host {
namespace {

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

} // namespace
} // namespace varnel::host
