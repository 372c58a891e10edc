#pragma once

#include "controls/InheritedQuickFont.h"
#include "controls/QuickControlCanvasEx.h"
#include "controls/QuickFlags.h"
#include "framework/WinControl.h"

namespace varnel {

// The base of the toolkit's windowed controls. It composes its window from its paint list:
// its own background, then its windowless children bottom-up (and, as a composition root, its
// windowed descendants that are not roots themselves), each confined to what is dirty and
// visible of it.
class TQuickWinControl : public TWinControl {
public:
    explicit TQuickWinControl(TComponent* owner = nullptr);
    ~TQuickWinControl() override;

    TQuickFlags QuickFlags() const { return flags_; }
    // Also derives the framework's opacity and refreshes the window style.
    virtual void SetQuickFlags(TQuickFlags flags);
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
    bool CompositionRoot() const { return HasQuickFlag(qf::CompositionRoot); }

    TQuickControlCanvasEx& QuickCanvas() const;
    TQuickPaintList& PaintList() { return QuickCanvas().PaintList(); }
    const support::TDispMetrics& DispMetrics() const { return QuickCanvas().DispMetrics(); }
    // Gives this control and all its descendants these metrics, which must outlive them.
    void SetDispMetrics(const support::TDispMetrics& metrics);

    TQuickFont& QuickFont() { return font_.Font(); }
    const TQuickFont* ExistingQuickFont() const { return font_.Existing(); }
    virtual void SetQuickFont(const TQuickFont& font);
    bool ParentFont() const { return font_.ParentFont(); }
    void SetParentFont(bool on);
    bool QuickFontStored() const { return font_.Stored(); }

    // The root that paints this window for it, or nullptr when it paints itself.
    TQuickWinControl* ComposingRoot() const;
    // Paints the dirty part (client coordinates) of this window from its paint list.
    void Compose(TDIB& target, const Region& dirty);

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void InvalidateRect(const Rect& rect) override;
    bool HitTest(Point p) const override;
    void ChangeScale(int m, int d) override;
    void WndProc(TMessage& message) override;

protected:
    void CreateHandle() override;
    void PaintWindow(TDIB& target) override;
    void ChildLayoutChanged() override;
    void Loaded() override;
    // Re-applies what the quick flags mean for the window.
    virtual void RefreshWindowStyle() {}
    // The root's own foreground entry, painted over its children with ForegroundFirst.
    virtual void PaintForeground() {}
    // The control's own QuickFont changed: repaints and passes it on to the children.
    virtual void FontChanged();

private:
    // Offers a character to the children in turn; the message's result becomes 1 when one
    // took it.
    void OfferDialogChar(TMessage& message);
    void InheritParentFont();
    void PaintEntry(const TQuickPaintEntry& entry, TDIB& target);

    TQuickFlags flags_ = qf::WindowedDefault;
    TInheritedQuickFont font_{[this] { FontChanged(); }};
};

} // namespace varnel
