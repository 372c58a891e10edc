#pragma once

#include <ostream>
#include <set>
#include <string>

namespace varnel::host {

enum class Verbosity { Normal, Quiet };

// Where warnings and the progress line go. A cause is reported once however often it occurs,
// and nothing at all is printed when quiet.
class Reporter {
public:
    explicit Reporter(std::ostream& out, Verbosity verbosity = Verbosity::Normal)
        : out_(out), verbosity_(verbosity) {}

    void Warn(const std::string& text);
    bool Quiet() const { return verbosity_ == Verbosity::Quiet; }
    std::ostream& Stream() { return out_; }

private:
    std::ostream& out_;
    Verbosity verbosity_;
    std::set<std::string> warned_;
};

} // namespace varnel::host
