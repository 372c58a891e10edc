#include "plugin/TestPlug.h"

#include "dsp/SoundProcs.h"
#include "editor/SynthForm.h"
#include "framework/TextConversion.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "support/AnimationTimer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace varnel {

const VarnelPlugInfo TTestPlug::Info = {
    VARNEL_INFO_VERSION, "Varnel Quillon", "Quillon", 0x00400000, kNumParams, {},
};

namespace {

constexpr std::int32_t kStoreAndUpdate = VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL;

// Frames of scratch a new instance holds, and the most it ever grows to: longer blocks are
// rendered in chunks, which gives the same samples, so the render never has to allocate.
constexpr std::int32_t kInitialScratchFrames = 512;
constexpr std::int32_t kMaxScratchFrames = 16384;

// A quotient of two integers, formed in double and rounded to float32.
float Quotient(double numerator, double denominator) {
    return static_cast<float>(numerator / denominator);
}

// printf-style "%.Nf" that never looks at the process locale.
std::string Fixed(double x, int precision) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, precision);
    return std::string(buffer, result.ptr);
}

// Round half to even into int32, saturating where a hostile value would not fit.
std::int32_t RoundToInt32(double x) {
    if (std::isnan(x))
        return 0;
    const double r = std::nearbyint(x);
    if (r >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

float PunchLength(std::int32_t v, std::int32_t max, float rateFactor) {
    return (PowerSingle(44101.0f, Quotient(v, max)) - 1.0f) * rateFactor;
}

const char* const kFilterTypeTexts[] = {"low pass", "high pass", "band pass", "notch", "peak"};
const char* const kPositionTexts[] = {"pre", "post"};
const char* const kRelationTexts[] = {"none", "impact = preserve", "impact = preserve x 2",
                                      "impact = preserve / 2"};

// The parameters whose change moves the Impact knob: Relation derives Impact from Preserve.
bool DrivesImpact(std::int32_t index) {
    return index == param::Relation || index == param::Impact || index == param::Preserve;
}

template <std::size_t N> const char* Lookup(const char* const (&texts)[N], std::int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < N ? texts[v] : nullptr;
}

void StoreNothing(TTestPlug&, std::int32_t, std::int32_t) {}
std::string NoText(const TTestPlug&, std::int32_t) {
    return {};
}

} // namespace

// Percent texts are the host's (ShowPercentHint), so their records have no text of their own.
const ParameterRecord ParameterRecord::Table[kNumParams] = {
    {param::Gain, "^b^aGain", 0, 160, 127, 127,
     [](TTestPlug& p, std::int32_t v, std::int32_t) {
         p.engine_.GainFactor.store(static_cast<float>(v * 0.007874015748031496),
                                    std::memory_order_relaxed);
     },
     NoText},
    {param::DryWet, "^b^aDry/Wet", 0, 128, 64, 0,
     [](TTestPlug& p, std::int32_t v, std::int32_t max) {
         p.engine_.DryLevel.store(Quotient(double(max) - double(v), max),
                                  std::memory_order_relaxed);
         p.engine_.WetLevel.store(Quotient(v, max), std::memory_order_relaxed);
     },
     [](const TTestPlug& p, std::int32_t) {
         const float dry = p.engine_.DryLevel.load(std::memory_order_relaxed) * 100.0f;
         const float wet = p.engine_.WetLevel.load(std::memory_order_relaxed) * 100.0f;
         return Fixed(dry, 1) + "% dry / " + Fixed(wet, 1) + "% wet";
     }},
    {param::Steps, "^b^aSteps", 1, 32768, 1, 0,
     [](TTestPlug& p, std::int32_t v, std::int32_t max) {
         p.engine_.StepCount.store(PowerSingle(32768.0f, 1.0f - Quotient(v, max)),
                                   std::memory_order_relaxed);
     },
     [](const TTestPlug& p, std::int32_t) {
         return Fixed(p.engine_.StepCount.load(std::memory_order_relaxed), 1) + " steps";
     }},
    {param::FilterOn, "^b^aFilter On/Off", 0, 1, 0, 0, StoreNothing, NoText},
    {param::FilterType, "^b^aFilter type", 0, 4, 0, 0, StoreNothing,
     [](const TTestPlug&, std::int32_t v) {
         const char* text = Lookup(kFilterTypeTexts, v);
         return std::string(text ? text : "");
     }},
    {param::FilterResonance, "^b^aFilter Resonance", 0, 65536, 32768, 0,
     [](TTestPlug& p, std::int32_t v, std::int32_t max) {
         for (TStateVariableFilter& filter : p.filters_)
             filter.SetResonance(Quotient(v, max));
     },
     NoText},
    {param::FilterCutoff, "^b^aFilter Cutoff", 0, 65536, 32768, 0,
     [](TTestPlug& p, std::int32_t v, std::int32_t max) {
         for (TStateVariableFilter& filter : p.filters_)
             filter.SetCutoff(Quotient(v, max));
     },
     NoText},
    {param::FilterPosition, "^b^aFilter Position", 0, 1, param::Pre, 0, StoreNothing,
     [](const TTestPlug&, std::int32_t v) {
         const char* text = Lookup(kPositionTexts, v);
         return std::string(text ? text : "");
     }},
    {param::Relation, "^b^aRelation", 0, 3, param::NoRelation, 0,
     [](TTestPlug& p, std::int32_t, std::int32_t) {
         p.ApplyRelation();
         p.PostRelationMessage();
     },
     [](const TTestPlug&, std::int32_t v) {
         const char* text = Lookup(kRelationTexts, v);
         return std::string(text ? text : "");
     }},
    {param::Impact, "^b^aImpact", 0, 44100, 0, 0,
     [](TTestPlug& p, std::int32_t v, std::int32_t max) {
         p.engine_.ImpactLength.store(
             PunchLength(v, max, p.engine_.RateFactor.load(std::memory_order_relaxed)),
             std::memory_order_relaxed);
     },
     [](const TTestPlug& p, std::int32_t) {
         return Fixed(p.engine_.ImpactLength.load(std::memory_order_relaxed), 0) + " samples";
     }},
    {param::Preserve, "^b^aPreserve", 0, 44100, 7500, 0,
     [](TTestPlug& p, std::int32_t v, std::int32_t max) {
         p.engine_.PreserveLength.store(
             PunchLength(v, max, p.engine_.RateFactor.load(std::memory_order_relaxed)),
             std::memory_order_relaxed);
         p.ApplyRelation();
     },
     [](const TTestPlug& p, std::int32_t) {
         return Fixed(p.engine_.PreserveLength.load(std::memory_order_relaxed), 0) + " samples";
     }},
    {param::Amount, "^b^aAmount", 0, 65536, 0, 65536, StoreNothing, NoText},
};

TTestPlug::TTestPlug(VarnelHost* host, std::intptr_t tag) : TNativeVarnelPlug(host, tag) {
    SetInfo(&Info);
    GrowScratch(kInitialScratchFrames);

    auto form = MakeComponent<TSynthEditorForm>();
    // The engine reads ranges and defaults from the records alone: a resource that says
    // otherwise would give the host one range and the knob another.
    if (const std::string mismatch = ParameterMismatch(*form); !mismatch.empty())
        throw std::logic_error("SynthForm.qfr does not match the parameters: " + mismatch);
    editor_ = form.get();
    EditorForm = std::move(form);
    editor_->Plug = this;
    // Created here, on the thread that owns the editor, before any parameter thread posts to it.
    editorWindow_ = editor_->Handle();
    controlUpdateWindow_ = platform::CreateMessageWindow(&TTestPlug::ControlUpdateProc, this);

    for (const ParameterRecord& record : ParameterRecord::Table)
        paramValues_[record.index].store(record.defaultValue, std::memory_order_relaxed);
    for (int i = 0; i < Info.NumParams; ++i)
        HandleParameter(i, HandleParameter(i, 0, VARNEL_PF_READ), kStoreAndUpdate);

    Request(VARNEL_HOST_CONSTRUCTED, 0, 1);
}

TTestPlug::~TTestPlug() {
    // Drops control updates still queued for this instance.
    if (controlUpdateWindow_)
        platform::DestroyWindow(controlUpdateWindow_);
}

std::intptr_t TTestPlug::ControlUpdateProc(void* context, platform::WindowHandle,
                                           std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t) {
    if (message == kControlUpdateMessage)
        static_cast<TTestPlug*>(context)->UpdateControl(static_cast<std::int32_t>(wParam));
    return 0;
}

void TTestPlug::UpdateControl(std::int32_t index) {
    // Cleared before the value is read: a store after the read posts again.
    controlUpdatePending_[static_cast<std::size_t>(index)].store(false);
    editor_->ControlByTag(index)->ChangeValue(paramValues_[index].load(std::memory_order_relaxed),
                                              false);
    if (DrivesImpact(index))
        SyncImpactControl();
}

std::int32_t TTestPlug::ParamValue(std::int32_t index) const {
    if (index < 0 || index >= kNumParams)
        return 0;
    return paramValues_[index].load(std::memory_order_relaxed);
}

std::intptr_t TTestPlug::HostRequest(std::int32_t code, std::intptr_t index, std::intptr_t value) {
    return Request(code, index, value);
}

void TTestPlug::NotifyParamEdited(std::int32_t index, std::int32_t value) {
    VarnelHost* host = Host();
    host->Ops->ParamEdited(host, HostTag(), index, value);
}

std::int32_t TTestPlug::HandleParameter(std::int32_t index, std::int32_t value,
                                        std::int32_t flags) {
    if (index < 0 || index >= kNumParams)
        return value;
    const ParameterRecord& record = ParameterRecord::Table[index];

    if (flags & VARNEL_PF_NORMALIZED) {
        const double range = double(record.max) - double(record.min);
        // Rounded before Min is added, so an odd half lands on the even step of the range itself.
        value = RoundToInt32(std::nearbyint(double(value) / VARNEL_NORMALIZED_MAX * range) +
                             record.min);
    }
    if (flags & VARNEL_PF_STORE) {
        paramValues_[index].store(value, std::memory_order_relaxed);
        record.store(*this, value, record.max);
        SettingsChanged();
    } else if (flags & VARNEL_PF_READ) {
        value = paramValues_[index].load(std::memory_order_relaxed);
    }
    if (flags & VARNEL_PF_UPDATE_CONTROL) {
        if (std::this_thread::get_id() == editorThread_) {
            editor_->ControlByTag(index)->ChangeValue(value, false);
            if (DrivesImpact(index))
                SyncImpactControl();
        } else {
            // The controls are not thread-safe: the editor's thread moves the control when it
            // next pumps its messages, to the value stored by then. One message per control
            // at a time, so heavy automation neither floods the editor's queue nor, once the
            // queue is full, loses the update of another control.
            std::atomic<bool>& pending = controlUpdatePending_[static_cast<std::size_t>(index)];
            if (!pending.exchange(true) &&
                !platform::PostMessage(controlUpdateWindow_, kControlUpdateMessage,
                                       static_cast<std::uintptr_t>(index), 0))
                pending.store(false);
        }
    }
    if (flags & VARNEL_PF_SHOW_TEXT)
        ShowParameterText(index, value);
    return value;
}

void TTestPlug::ShowParameterText(std::int32_t index, std::int32_t value) {
    const ParameterRecord& record = ParameterRecord::Table[index];
    if (record.percentOf != 0) {
        ShowPercentHint(value, record.percentOf);
        return;
    }
    const std::string text = record.text(*this, value);
    if (!text.empty())
        ShowHintMessage(Utf8ToUtf16(text));
}

void TTestPlug::ApplyRelation() {
    const std::int32_t preserve = paramValues_[param::Preserve].load(std::memory_order_relaxed);
    switch (paramValues_[param::Relation].load(std::memory_order_relaxed)) {
    case param::ImpactIsPreserve:
        HandleParameter(param::Impact, preserve, VARNEL_PF_STORE);
        break;
    case param::ImpactIsTwicePreserve:
        // A restored Preserve beyond the knob's range doubles with 32-bit wrap-around, never
        // with signed overflow.
        HandleParameter(param::Impact,
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(preserve) * 2u),
                        VARNEL_PF_STORE);
        break;
    case param::ImpactIsHalfPreserve:
        HandleParameter(param::Impact, preserve / 2, VARNEL_PF_STORE);
        break;
    default:
        break;
    }
}

void TTestPlug::SyncImpactControl() {
    editor_->ControlByTag(param::Impact)
        ->ChangeValue(paramValues_[param::Impact].load(std::memory_order_relaxed), false);
}

void TTestPlug::PostRelationMessage() {
    platform::PostMessage(editorWindow_, platform::WM_USER, 0, 0);
}

void TTestPlug::GetName(std::int32_t section, std::int32_t index, std::intptr_t, char* buffer) {
    if (section != 0 || index < 0 || index >= kNumParams || !buffer)
        return;
    const std::string_view name = ParameterRecord::Table[index].name;
    // The host passes no size; every name fits in the buffer a host provides.
    const std::size_t length = std::min<std::size_t>(name.size(), VARNEL_NAME_SIZE - 1);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
}

std::intptr_t TTestPlug::HandleRequest(std::int32_t code, std::int32_t index, std::intptr_t value) {
    if (const std::intptr_t result = TNativeVarnelPlug::HandleRequest(code, index, value))
        return result;
    switch (code) {
    case VARNEL_REQ_EDITOR:
        if (value != 0)
            editor_->EmbedIntoWindow(value);
        else
            editor_->ReturnToForm();
        SetEditorWindow(editor_->PanelHandle());
        break;
    case VARNEL_REQ_RESET:
        punchResetPending_.store(true, std::memory_order_relaxed);
        SettingsChanged();
        break;
    case VARNEL_REQ_BLOCK_SIZE:
        if (value > 0)
            GrowScratch(value > kMaxScratchFrames ? kMaxScratchFrames
                                                  : static_cast<std::int32_t>(value));
        break;
    case VARNEL_REQ_FRAME_INTERVAL:
        if (value > 0 && value <= 1000)
            support::SetFrameInterval(static_cast<int>(value));
        break;
    case VARNEL_REQ_SAMPLE_RATE:
        if (value > 0 && value <= std::numeric_limits<std::int32_t>::max())
            SetSampleRate(static_cast<std::int32_t>(value));
        break;
    default:
        break;
    }
    return 0;
}

void TTestPlug::SetSampleRate(std::int32_t rate) {
    MutableRenderer().SetSampleRate(rate);
    for (TStateVariableFilter& filter : filters_)
        filter.SetSampleRate(static_cast<float>(rate));
    engine_.RateFactor.store(Quotient(Renderer().SampleRate(), 44100), std::memory_order_relaxed);
    for (const param::Index length : {param::Impact, param::Preserve})
        HandleParameter(length, paramValues_[length].load(std::memory_order_relaxed),
                        VARNEL_PF_STORE);
    SettingsChanged(); // the filters' coefficients
}

void TTestPlug::SettingsChanged() {
    settingsVersion_.fetch_add(1, std::memory_order_release);
}

void TTestPlug::GrowScratch(std::int32_t frames) {
    if (frames <= scratchCapacity_)
        return;
    const std::int32_t capacity = (frames + 3) / 4 * 4;
    scratch_ = std::make_unique<StereoFrame[]>(static_cast<std::size_t>(capacity));
    scratchCapacity_ = capacity;
}

void TTestPlug::SaveRestoreState(VarnelStream* stream, bool save) {
    if (!stream || !stream->Ops)
        return;
    std::int32_t values[kNumParams];
    for (int i = 0; i < kNumParams; ++i)
        values[i] = paramValues_[i].load(std::memory_order_relaxed);

    if (save) {
        const std::int32_t format = 0;
        stream->Ops->Write(stream, &format, sizeof format, nullptr);
        stream->Ops->Write(stream, values, sizeof values, nullptr);
        return;
    }
    // A value that a short or failed read does not deliver whole keeps the value it had, rather
    // than a splice of new and old bytes. A stream that leaves the count unset is taken to have
    // delivered everything.
    std::int32_t format = 0;
    stream->Ops->Read(stream, &format, sizeof format, nullptr);
    std::int32_t incoming[kNumParams] = {};
    std::uint32_t delivered = sizeof incoming;
    stream->Ops->Read(stream, incoming, sizeof incoming, &delivered);
    const std::size_t whole =
        std::min<std::size_t>(delivered, sizeof incoming) / sizeof(std::int32_t);
    for (std::size_t i = 0; i < whole; ++i)
        paramValues_[i].store(incoming[i], std::memory_order_relaxed);
    for (int i = 0; i < kNumParams; ++i)
        HandleParameter(i, HandleParameter(i, 0, VARNEL_PF_READ), kStoreAndUpdate);
}

} // namespace varnel
