#pragma once

#include "controls/ExtraQuickCustomControl.h"
#include "controls/OptionSet.h"
#include "framework/Events.h"
#include "graphics/DIB.h"
#include "support/DisplayMetrics.h"

#include <cstdint>

namespace varnel {

enum class TWPControlOption {
    wpPlainBackground,
    wpNoFlickerSizing,
    wpWheelOnCapture,
    wpSnapChildren,
    wpNoBorderAnimOnShow,
    wpNoFocusAnim,
    wpNoGlass,
    wpNoBlur,
    wpNoMaximizedBorder,
    wpSnapHResize,
    wpSnapVResize,
    wpMovable,
    wpNoMoveFromClient
};
using TWPControlOptions = TOptionSet<TWPControlOption>;

// A windowed panel that holds toolkit controls and paints their background: a colour fill or a
// tiled wallpaper, and an optional frame. Keys it does not use go on to its parent window (the
// host's, once embedded), and the mouse wheel goes to the control under the pointer.
class TWPControl : public TExtraQuickCustomControl {
public:
    static constexpr std::int32_t kOpaqueFill = 256;

    explicit TWPControl(TComponent* owner = nullptr);

    TWPControlOptions Options() const { return options_; }
    void SetOptions(TWPControlOptions v) { options_ = v; }
    // The wallpaper's fixed margins: the parts of it that stay at the panel's edges.
    const Rect& Border() const { return border_; }
    void SetBorder(const Rect& v);
    // Widths of the frame around the client area (left, top, right, bottom).
    const Rect& WindowBorder() const { return windowBorder_; }
    void SetWindowBorder(const Rect& v);
    // Copies the bitmap; the caller keeps its own.
    void SetWallPaper(const TDIB& bitmap);
    // Where the tiling of the wallpaper's middle starts, relative to the margins.
    void SetWallPaperOffset(Point v);
    // Opacity of the background fill, kOpaqueFill = opaque.
    std::int32_t FillAlpha() const { return fillAlpha_; }
    void SetFillAlpha(std::int32_t v);

    // Takes these metrics for the panel and all its descendants and, when they are laid out
    // for another density, scales positions, sizes and fonts to them. The metrics must outlive
    // the panel.
    void AdoptDisplayMetrics(const support::TDispMetrics& metrics);

    void Paint() override;
    void ChangeScale(int m, int d) override;
    void WndProc(TMessage& message) override;

    TNotifyEvent OnMove;
    // When set, replaces the panel's own background painting.
    TNotifyEvent OnPaint;

private:
    // To the control under the pointer, not the focused one; swallowed during a drag.
    void RouteWheel(TMessage& message);
    void PaintBackground(TDIB& target, const Rect& area);
    void PaintWallPaper(TDIB& target, const Rect& area) const;
    void PaintFrame(TDIB& target) const;
    void HandleKey(TMessage& message);

    TWPControlOptions options_;
    Rect border_;
    Rect windowBorder_;
    TDIBmp wallPaper_;
    Point wallPaperOffset_;
    std::int32_t fillAlpha_ = kOpaqueFill;
    // The display pixels per inch the content is laid out for; 96 until it adopts others.
    int layoutPpi_ = 96;
    bool routingWheel_ = false;
};

// The panel of a plug-in editor takes the module's main display metrics (see
// TWPControl::AdoptDisplayMetrics).
void AdoptMainDisplayMetrics(TWPControl& panel);

} // namespace varnel
