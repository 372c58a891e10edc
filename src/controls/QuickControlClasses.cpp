/*
 * Registers the toolkit's base controls by name so that form resources can create them and set
 * what they publish. Bases come before the classes that name them as parent, and the shared
 * property and events are published on the two family bases.
 */
#include "controls/QuickControlClasses.h"

#include "controls/ExtraQuickCustomControl.h"
#include "controls/QuickGraphicControl.h"
#include "framework/ClassRegistry.h"

#include <mutex>

namespace varnel {

namespace {

// What both families publish; T's base decides which framework class the events come from.
template <typename T> void PublishCommon(PublishedClass<T>&& published) {
    // The "template" keyword is needed because the type of the chained object depends on T.
    published.Boolean("NoScroll", &T::SetNoScroll)
        .template Event<void(TComponent&, Point, bool&)>("OnContextPopup",
                                                         &TControl::OnContextPopup)
        .template Event<void(TComponent&)>("OnMouseEnter", &TControl::OnMouseEnter)
        .template Event<void(TComponent&)>("OnMouseLeave", &TControl::OnMouseLeave);
}

} // namespace

void RegisterQuickControlClasses() {
    static std::once_flag once;
    // Later calls do nothing, and a concurrent one waits until the first has finished registering.
    std::call_once(once, [] {
        RegisterFrameworkClasses();
        PublishCommon(
            RegisterComponentClass<TQuickGraphicControl, TControl>("TQuickGraphicControl"));
        PublishCommon(RegisterComponentClass<TQuickWinControl, TControl>("TQuickWinControl"));
        RegisterComponentClass<TQuickCustomControl, TQuickWinControl>("TQuickCustomControl");
        RegisterComponentClass<TExtraQuickCustomControl, TQuickCustomControl>(
            "TExtraQuickCustomControl");
    });
}

} // namespace varnel
