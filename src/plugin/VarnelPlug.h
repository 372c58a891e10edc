#pragma once

#include "dsp/StereoFrame.h"
#include "varnel/plugin.h"

#include <cstdint>
#include <string_view>

namespace varnel {

// The host-facing base: owns the public record that the host reads at fixed offsets and routes
// the C operation table to these virtual operations. The record is what the host holds; the C++
// object is reached from it through the back pointer that follows it.
class TVarnelPlug {
public:
    TVarnelPlug(VarnelHost* host, std::intptr_t tag);
    virtual ~TVarnelPlug() = default;

    TVarnelPlug(const TVarnelPlug&) = delete;
    TVarnelPlug& operator=(const TVarnelPlug&) = delete;

    VarnelPlug* Public() { return &shell_.record; }
    static TVarnelPlug* FromPublic(VarnelPlug* record);

    virtual std::intptr_t HandleRequest(std::int32_t code, std::int32_t index, std::intptr_t value);
    virtual void SaveRestoreState(VarnelStream* stream, bool save);
    virtual void GetName(std::int32_t section, std::int32_t index, std::intptr_t value,
                         char* buffer);
    virtual std::int32_t SetHostValue(std::int32_t kind, std::int32_t value);
    virtual std::int32_t HandleParameter(std::int32_t index, std::int32_t value,
                                         std::int32_t flags);
    virtual void RenderBlock(StereoFrame* source, StereoFrame* destination, std::int32_t count);
    virtual void ShowHintMessage(std::u16string_view text);
    virtual const char16_t* GetNamePath();
    virtual void AnimationFrame() {}

    std::intptr_t HostTag() const { return shell_.record.HostTag; }
    VarnelHost* Host() const { return shell_.record.Host; }

protected:
    std::intptr_t Request(std::int32_t code, std::intptr_t index, std::intptr_t value) const;
    void SetInfo(const VarnelPlugInfo* info) { shell_.record.Info = info; }
    void SetEditorHandle(std::intptr_t handle) { shell_.record.EditorHandle = handle; }
    std::intptr_t EditorHandle() const { return shell_.record.EditorHandle; }

private:
    struct Shell {
        VarnelPlug record{};
        TVarnelPlug* owner = nullptr;
    };
    Shell shell_;
};

} // namespace varnel
