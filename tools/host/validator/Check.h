#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel::validate {

// What a check is asked to do: the module, how much work (level 1 is the quick CI run), and the
// seed from which every random choice of the check follows.
struct CheckContext {
    std::string modulePath;
    int level = 1;
    std::uint64_t seed = 0;

    // Scales a figure given for the full level down for the quicker levels.
    std::int64_t Scaled(std::int64_t full, std::int64_t quick) const {
        if (level >= kFullLevel)
            return full;
        if (level <= 1)
            return quick;
        return (full + quick) / 2;
    }
    static constexpr int kFullLevel = 3;
};

enum class Outcome { Passed, Failed, Skipped };

// The result of one check: a reason on failure (or skip) and the figures it measured.
struct CheckResult {
    Outcome outcome = Outcome::Passed;
    std::string reason;
    std::vector<std::string> figures;

    void Figure(std::string text) { figures.push_back(std::move(text)); }
    // The first failure wins: later ones are usually its consequences.
    void Fail(std::string why) {
        if (outcome != Outcome::Failed) {
            outcome = Outcome::Failed;
            reason = std::move(why);
        }
    }
    bool Failed() const { return outcome == Outcome::Failed; }
};

struct CheckInfo {
    const char* name;
    const char* summary;
    int timeoutSeconds; // at level 1; higher levels get proportionally more
    std::function<CheckResult(const CheckContext&)> run;
};

// Every check, in the order a run performs them.
const std::vector<CheckInfo>& AllChecks();

} // namespace varnel::validate
