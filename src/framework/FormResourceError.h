#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace varnel {

// Anything wrong in a form resource, read as "SynthForm.qfr:42: unknown property 'Colr' of
// FilterBtn (TVectorCheckBox)".
class EFormResourceError : public std::runtime_error {
public:
    EFormResourceError(std::string_view resource, int line, const std::string& message)
        : std::runtime_error(std::string(resource) + ':' + std::to_string(line) + ": " + message),
          resource_(resource), line_(line) {}

    const std::string& Resource() const { return resource_; }
    int Line() const { return line_; }

private:
    std::string resource_;
    int line_ = 0;
};

} // namespace varnel
