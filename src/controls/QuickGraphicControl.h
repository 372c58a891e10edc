#pragma once

#include "controls/DisabledFade.h"
#include "controls/InheritedQuickFont.h"
#include "controls/QuickControlCanvasEx.h"
#include "controls/QuickFlags.h"
#include "framework/Control.h"

namespace varnel {

// The base of the toolkit's windowless controls (knobs, sliders, labels, buttons). It is
// painted by its composing window through that window's paint list, invalidates only what is
// visible of it, takes mouse hits only when Solid, and inherits its QuickFont from its parent.
class TQuickGraphicControl : public TControl {
public:
    explicit TQuickGraphicControl(TComponent* owner = nullptr);
    ~TQuickGraphicControl() override;

    TQuickFlags QuickFlags() const { return flags_; }
    // Also derives the framework's opacity: opaque unless Transparent.
    void SetQuickFlags(TQuickFlags flags);
    bool HasQuickFlag(TQuickFlags flag) const { return (flags_ & flag) != 0; }
    void SetQuickFlag(TQuickFlags flag, bool on);
    bool NoScroll() const { return HasQuickFlag(qf::NoScroll); }
    void SetNoScroll(bool on) { SetQuickFlag(qf::NoScroll, on); }
    bool Transparent() const { return HasQuickFlag(qf::Transparent); }
    void SetTransparent(bool on) { SetQuickFlag(qf::Transparent, on); }
    bool NoFlicker() const { return HasQuickFlag(qf::NoFlicker); }
    void SetNoFlicker(bool on) { SetQuickFlag(qf::NoFlicker, on); }
    bool Solid() const { return HasQuickFlag(qf::Solid); }
    void SetSolid(bool on) { SetQuickFlag(qf::Solid, on); }

    TQuickControlCanvasEx& QuickCanvas() const;
    const support::TDispMetrics& DispMetrics() const { return QuickCanvas().DispMetrics(); }

    // Client coordinates; where the control takes hits.
    const Rect& HotRect() const { return hotRect_; }
    // How far the hot rectangle reaches beyond the client area with HotMargins.
    const Rect& Margins() const { return margins_; }
    void SetMargins(const Rect& margins);
    virtual void UpdateHotRect();

    TQuickFont& QuickFont() { return font_.Font(); }
    // Reading the font makes it on first use, as writing does.
    const TQuickFont& QuickFont() const { return font_.Font(); }
    virtual void SetQuickFont(const TQuickFont& font);
    bool ParentFont() const { return font_.ParentFont(); }
    void SetParentFont(bool on);
    bool QuickFontStored() const { return font_.Stored(); }

    // The disabled fade runs on the animation frames; each frame sets the paint alpha.
    float FadeLevel() const { return fade_.Level(); }
    // Jump shows the end of the fade at once (a control that is loaded disabled).
    enum class FadeStart { Animate, Jump };
    void StartDisabledFade(bool towardsDisabled, FadeStart start = FadeStart::Animate);
    virtual void FadeStep();

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetZOrder(bool topMost) override;
    void SetPaintAlpha(int alpha) override;
    void Paint() override {}
    void PaintInto(TDIB& target) override;
    void Invalidate() override;
    void InvalidateRect(const Rect& rect) override;
    bool HitTest(Point p) const override;
    void ChangeScale(int m, int d) override;
    void WndProc(TMessage& message) override;

protected:
    void Loaded() override;
    // For UpdateHotRect overrides that reach further.
    void SetHotRect(const Rect& rect) { hotRect_ = rect; }
    // The control's own QuickFont changed; repaints.
    virtual void FontChanged();

private:
    static void FadeFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t);
    void InheritParentFont();

    TQuickFlags flags_ = qf::WindowlessDefault;
    TDisabledFade fade_;
    Rect hotRect_;
    Rect margins_;
    mutable TInheritedQuickFont font_{[this] { FontChanged(); }};
};

} // namespace varnel
