#pragma once

#include <cstdint>

namespace varnel {

// What the editor form needs of the plug-in object that owns it.
class TEditorPlug {
public:
    // Reports a user edit to the host; called before the value is applied.
    virtual void NotifyParamEdited(std::int32_t index, std::int32_t value) = 0;
    virtual std::int32_t HandleParameter(std::int32_t index, std::int32_t value,
                                         std::int32_t flags) = 0;
    virtual std::int32_t ParamValue(std::int32_t index) const = 0;
    // A request to the host on behalf of this instance; the answer is the host's.
    virtual std::intptr_t HostRequest(std::int32_t code, std::intptr_t index,
                                      std::intptr_t value) = 0;

protected:
    ~TEditorPlug() = default;
};

} // namespace varnel
