/*
 * Runs a popup menu modally: Popup opens one window, takes the mouse capture and the keyboard, and
 * stays in RunModalLoop until active_ drops. The loop sorts messages into HandleKey and
 * HandleMouse, which move the hot item, scroll, choose an entry or close the menu. Closing is
 * split in two, because CloseWindows can run while a window is still handling a message: it hides
 * the windows and parks them in closed_, and the loop frees them later. A choice is likewise only
 * remembered in chosen_, and Popup clicks the item after the loop has ended.
 */
#include "editor/QuickPopupMenu.h"

#include "editor/QuickMenuItem.h"
#include "editor/QuickMenuProp.h"
#include "editor/QuickPopupMenuWindow.h"
#include "framework/WinControl.h"
#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdlib>

namespace varnel {

namespace {

constexpr int kPageStep = 8;
// The key codes of the number pad's digits run in order from 0x60 to 0x69, so subtracting kNumpad0
// gives the digit: 0x62 - 0x60 is 2.
constexpr int kNumpad0 = 0x60;
constexpr int kNumpad9 = 0x69;

// The process-wide record of the open menu. Popup sets it just before its loop; CloseWindows and
// the destructor clear it, and only while it still names their own menu.
TQuickPopupMenu*& OpenMenuRecord() {
    static TQuickPopupMenu* open = nullptr;
    return open;
}

bool IsMouseMessage(std::uint32_t message) {
    return message >= platform::WM_MOUSEFIRST && message <= platform::WM_MOUSELAST;
}

// The second press of a double click arrives as a double-click message in place of a button-down,
// so both kinds count as a press here; otherwise every quick second press would be lost.
bool IsButtonDown(std::uint32_t m) {
    using namespace platform;
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_XBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK ||
           m == WM_MBUTTONDBLCLK || m == WM_XBUTTONDBLCLK;
}

bool IsDoubleClick(std::uint32_t m) {
    using namespace platform;
    return m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK ||
           m == WM_XBUTTONDBLCLK;
}

bool IsButtonUp(std::uint32_t m) {
    using namespace platform;
    return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_XBUTTONUP;
}

// The press that a double click stands for, so that the control outside sees a plain press.
std::uint32_t AsPress(std::uint32_t m) {
    using namespace platform;
    switch (m) {
    case WM_LBUTTONDBLCLK:
        return WM_LBUTTONDOWN;
    case WM_RBUTTONDBLCLK:
        return WM_RBUTTONDOWN;
    case WM_MBUTTONDBLCLK:
        return WM_MBUTTONDOWN;
    case WM_XBUTTONDBLCLK:
        return WM_XBUTTONDOWN;
    default:
        return m;
    }
}

// The key code of the button a press is of, and the message of its release.
int ButtonOf(std::uint32_t m, std::uintptr_t wParam) {
    using namespace platform;
    switch (AsPress(m)) {
    case WM_LBUTTONDOWN:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
        return VK_MBUTTON;
    default:
        // For the extra buttons the high word of wParam tells which of the two was pressed.
        return (wParam >> 16) == XBUTTON2 ? VK_XBUTTON2 : VK_XBUTTON1;
    }
}

std::uint32_t ReleaseOf(std::uint32_t m) {
    using namespace platform;
    switch (AsPress(m)) {
    case WM_LBUTTONDOWN:
        return WM_LBUTTONUP;
    case WM_RBUTTONDOWN:
        return WM_RBUTTONUP;
    case WM_MBUTTONDOWN:
        return WM_MBUTTONUP;
    default:
        return WM_XBUTTONUP;
    }
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

TQuickPopupMenu::TQuickPopupMenu(TComponent* owner) : TPopupMenu(owner) {}

// A menu destroyed while open must be closed first: the thread hook holds this object as its
// context, and CloseWindows is what removes it.
TQuickPopupMenu::~TQuickPopupMenu() {
    if (active_)
        CloseMenu();
    if (OpenMenuRecord() == this)
        OpenMenuRecord() = nullptr;
    SetChosen(nullptr);
}

TQuickPopupMenuWindow* TQuickPopupMenu::Window() const {
    return windows_.empty() ? nullptr : windows_.back().get();
}

TQuickPopupMenu* TQuickPopupMenu::OpenMenu() {
    return OpenMenuRecord();
}

void TQuickPopupMenu::CloseAllMenus() {
    if (TQuickPopupMenu* open = OpenMenuRecord())
        open->CloseMenu();
}

// The key is posted to the window, but the modal loop takes it from the queue and hands it to
// HandleKey before any window procedure sees it. The 1 is the repeat count of a single press.
bool TQuickPopupMenu::PostKeyToOpenMenu(int virtualKey) {
    TQuickPopupMenu* open = OpenMenuRecord();
    if (!open || !open->Window())
        return false;
    return platform::PostMessage(open->Window()->Handle(), platform::WM_KEYDOWN,
                                 static_cast<std::uintptr_t>(virtualKey), 1);
}

void TQuickPopupMenu::Popup(int x, int y) {
    // Only one menu may be open. If the other menu's loop is further down this thread's stack, it
    // sees its active_ cleared only once this Popup has returned.
    if (TQuickPopupMenu* open = OpenMenuRecord(); open && open != this)
        open->CloseMenu();
    if (!windows_.empty())
        return; // Popup from inside its own loop
    // Drops a choice left from an earlier run, so that this run clicks only what is chosen in it.
    SetChosen(nullptr);
    TPopupMenu::Popup(x, y);

    bool anyVisible = false;
    for (int i = 0; i < Items().Count() && !anyVisible; ++i)
        anyVisible = Items().Items(i).Visible();
    if (!anyVisible)
        return;

    const platform::MonitorInfo monitor = platform::MonitorFromPoint({x, y});
    windows_.push_back(
        MakeComponent<TQuickPopupMenuWindow>(this, Items(), TQuickMenuProp::Shared()));
    TQuickPopupMenuWindow& window = *windows_.back();
    // The handler runs before ComputeLayout and PlaceAt, so what it changes in the window's own
    // Prop is there when the sizes are worked out.
    if (OnOpenWindow)
        OnOpenWindow(*this, window);
    window.ComputeLayout(monitor.workArea);
    window.PlaceAt({x, y}, monitor.workArea);
    window.HandleNeeded();
    window.Show();
    platform::SetWindowCursor(window.Handle(), platform::cursor::Default);

    // The menu holds the pointer and the keyboard while it is open: a click anywhere comes
    // here first, and so do the keys, whichever window has the focus.
    platform::SetCapture(window.Handle());
    platform::GrabKeyboard(window.Handle());
    openCursor_ = platform::GetCursorPos();
    const int b = window.Prop().borderWidth;
    const Rect grown{window.Left() - b, window.Top() - b, window.Left() + window.Width() + b,
                     window.Top() + window.Height() + b};
    // The button that opened the menu may still be down, and its release must not choose the entry
    // that happens to lie under the pointer. A held right button always counts; a held left button
    // counts only when the pointer is within the window's bounds widened by one border width.
    ignoreRelease_ = platform::IsKeyDown(platform::VK_RBUTTON) ||
                     (platform::IsKeyDown(platform::VK_LBUTTON) && grown.Contains(openCursor_));
    pressedInside_ = false;

    procHook_ = platform::SetThreadHook(platform::HookKind::CallWindowProc, &WindowProcHook, this);
    active_ = true;
    OpenMenuRecord() = this;

    RunModalLoop();

    FreeClosedWindows();
    // The choice is copied and cleared before Click, because the item's handler may call Popup on
    // this same menu. Nothing of the menu is touched after Click.
    if (TMenuItem* item = chosen_) {
        SetChosen(nullptr);
        item->Click();
    }
}

void TQuickPopupMenu::RunModalLoop() {
    using namespace platform;
    while (active_) {
        Message msg;
        if (!PeekMessage(msg, PeekRemove::Yes)) {
            // Idle handlers ran inside PeekMessage; they may have left a paint or a timer.
            FreeClosedWindows();
            if (active_ && !PeekMessage(msg, PeekRemove::No))
                WaitMessage();
            continue;
        }
        switch (msg.message) {
        case WM_QUIT:
            // PeekMessage has already removed the quit message, so it is posted again; otherwise
            // the outer loop would never learn of it.
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop outside
            CloseMenu();
            break;
        case WM_CLOSE:
            CloseMenu();
            DispatchMessage(msg);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The answer is ignored: while the menu is open no key-down is dispatched, even one
            // that means nothing to the menu.
            HandleKey(static_cast<int>(msg.wParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Letting go of Alt closes the menu; other key releases go on to their window.
            if (msg.wParam == VK_MENU)
                CloseMenu();
            else
                DispatchMessage(msg);
            break;
        case WM_CHAR:
            break; // the key-down was the menu's
        default:
            if (IsMouseMessage(msg.message))
                HandleMouse(msg);
            else
                DispatchMessage(msg);
            break;
        }
        FreeClosedWindows();
    }
}

// Searches from the newest window to the oldest, so where windows overlap the upper one gets the
// point.
TQuickPopupMenuWindow* TQuickPopupMenu::WindowAt(Point screen) const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if ((*it)->BoundsRect().Contains(screen))
            return it->get();
    }
    return nullptr;
}

void TQuickPopupMenu::HandleMouse(const platform::Message& msg) {
    using namespace platform;
    const bool wheel = msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL;
    const Point at = PointFromParam(msg.lParam);
    // Wheel messages carry screen coordinates, the other mouse messages client coordinates of the
    // window they were sent to. From here on `screen` is valid for both, and `client` is
    // meaningful only when a menu window was hit.
    const Point screen = wheel ? at : ClientToScreen(msg.window, at);
    TQuickPopupMenuWindow* window = WindowAt(screen);
    const Point client = window ? window->ScreenToClient(screen) : Point{};

    if (msg.message == WM_MOUSEMOVE) {
        // Moving more than 16 pixels from the opening point, along either axis, turns the opening
        // click into a drag whose release may choose. Opened at (100, 100), a move to (116, 100)
        // still ignores the release; (117, 100) does not.
        if (ignoreRelease_ && (std::abs(screen.x - openCursor_.x) > kFirstReleaseSlack ||
                               std::abs(screen.y - openCursor_.y) > kFirstReleaseSlack))
            ignoreRelease_ = false;
        if (window) {
            // Over a separator or a disabled entry the hot item stays as it was; it is cleared
            // only when the pointer leaves all the menu's windows.
            if (const int index = window->SelectableAt(client); index >= 0)
                window->SetHotIndex(index);
        } else if (TQuickPopupMenuWindow* top = Window()) {
            top->SetHotIndex(-1);
        }
        return;
    }
    if (wheel) {
        if (window && window->ScrollBarShown() &&
            HasOption(TQuickPopupOption::poScrollOnMouseWheel)) {
            // One wheel notch scrolls a quarter of the window's width: at 200 pixels, a delta of
            // 120 lowers ScrollX by 50.
            const int line = std::max(1, window->Width() / 4);
            window->SetScrollX(window->ScrollX() -
                               MouseWheelDelta(msg.wParam) * line / WHEEL_DELTA);
        }
        return;
    }
    if (IsButtonDown(msg.message)) {
        if (!window) {
            // Closing comes first: it hides the windows and gives up the capture, so PassOn can
            // find the window underneath and hand the capture to it.
            CloseMenu();
            PassOn(msg, screen);
            return;
        }
        // Stays set until the next Popup. It lets a press inside followed by a release outside
        // close the menu, while a release outside without such a press does nothing.
        pressedInside_ = true;
        if (const Rect bar = window->ScrollBarRect(); bar.Contains(client)) {
            const int page = window->Width() - 2 * window->Prop().borderWidth;
            // The dividing point moves along the bar with the scroll position: a bar 200 pixels
            // wide at ScrollX 50 of 100 divides at its middle. A press left of it scrolls one page
            // back, any other press one page on.
            const int thumbMiddle =
                bar.left + bar.Width() * window->ScrollX() / std::max(1, window->ScrollMax());
            window->SetScrollX(window->ScrollX() + (client.x < thumbMiddle ? -page : page));
            return;
        }
        const int index = window->SelectableAt(client);
        window->SetHotIndex(index);
        if (IsDoubleClick(msg.message) && index >= 0)
            Choose(*window, index, true);
        return;
    }
    if (IsButtonUp(msg.message)) {
        if (ignoreRelease_) {
            ignoreRelease_ = false;
            return;
        }
        if (window) {
            if (const int index = window->SelectableAt(client); index >= 0)
                Choose(*window, index, true);
        } else if (pressedInside_) {
            CloseMenu();
        }
    }
}

void TQuickPopupMenu::PassOn(const platform::Message& msg, Point screen) {
    using namespace platform;
    if (HasOption(TQuickPopupOption::poEatClicks))
        return;
    // Unless poClickAnyOutside is set, a press on the control that opened the menu is dropped;
    // passed on, it could open the menu again at once.
    if (!HasOption(TQuickPopupOption::poClickAnyOutside) && PopupComponent() &&
        FindDragTarget(screen, {.disabled = true}) == PopupComponent())
        return;
    const WindowHandle under = WindowFromPoint(screen);
    if (!under)
        return;
    const Point client = ScreenToClient(under, screen);
    const std::intptr_t position = MakePointParam(client.x, client.y);
    // The move goes ahead of the press, so the window knows where the pointer is before the button
    // goes down.
    PostMessage(under, WM_MOUSEMOVE, MakeMouseWParam(CurrentModifiers(), 0), position);
    PostMessage(under, AsPress(msg.message), msg.wParam, position);
    // The window gets the whole click: the release, when it came already (to the menu, which
    // held the pointer), else the pointer until it comes.
    const int button = ButtonOf(msg.message, msg.wParam);
    if (IsKeyDown(button))
        SetCapture(under);
    else
        PostMessage(under, ReleaseOf(msg.message),
                    MakeMouseWParam(CurrentModifiers(), static_cast<int>(msg.wParam >> 16)),
                    position);
}

// Works on the top-most window and returns true for every key it claims, even when nothing
// changes, such as Return without a hot item.
bool TQuickPopupMenu::HandleKey(int key) {
    using namespace platform;
    TQuickPopupMenuWindow* window = Window();
    if (!window)
        return false;
    const int hot = window->HotIndex();
    switch (key) {
    case VK_RETURN:
        if (hot >= 0 && !ItemHasFlag(*window->HotItem(), TQuickMenuItemFlag::qmfNoClick))
            Choose(*window, hot, false);
        return true;
    case VK_ESCAPE:
    case VK_F3:
        CloseWindows(window);
        return true;
    case VK_UP:
    case VK_DOWN:
        window->SetHotIndex(window->NextSelectable(hot, key == VK_DOWN ? 1 : -1));
        return true;
    case VK_HOME:
    case VK_END:
        window->SetHotIndex(window->NextSelectable(-1, key == VK_HOME ? 1 : -1));
        return true;
    case VK_PRIOR:
    case VK_NEXT: {
        // Eight selectable items on, stopping at the first or last rather than wrapping.
        const int step = key == VK_NEXT ? 1 : -1;
        int at = hot;
        for (int n = 0; n < kPageStep; ++n) {
            const int next = window->NextSelectable(at, step);
            // NextSelectable wraps around, so a step that lands on the wrong side of the current
            // entry has passed the end. With entries 0 to 9 all selectable, Page Down from 5 walks
            // to 9, gets 0 next and stops at 9. With no hot entry the first step is exempt from
            // this test.
            if (next < 0 || (at >= 0 && (step > 0 ? next < at : next > at)))
                break;
            at = next;
        }
        window->SetHotIndex(at);
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = window->InNeighbourColumn(hot, key == VK_RIGHT ? 1 : -1);
        if (next >= 0)
            window->SetHotIndex(next);
        else if (key == VK_LEFT && window->Level() > 0)
            CloseWindows(window);
        return true;
    }
    default:
        break;
    }
    if (key >= kNumpad0 && key <= kNumpad9)
        return Accelerator(*window, static_cast<char16_t>(u'0' + (key - kNumpad0)));
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return Accelerator(*window, static_cast<char16_t>(key));
    return false;
}

// Matches marked accelerators first and falls back to the first letter of captions that have none.
// A single match is chosen at once; among several the next one only becomes hot, so repeating the
// key steps through them.
bool TQuickPopupMenu::Accelerator(TQuickPopupMenuWindow& window, char16_t key) {
    const auto& entries = window.Entries();
    const int count = static_cast<int>(entries.size());
    const auto candidates = [&](bool byAccelerator) {
        std::vector<int> found;
        for (int n = 1; n <= count; ++n) {
            // Starts just after the hot entry and ends on it: with five entries and entry 3 hot,
            // the order is 4, 0, 1, 2, 3. With none hot (-1) it starts at 0.
            const int i = (window.HotIndex() + n + count) % count;
            const TMenuItem& item = *entries[static_cast<std::size_t>(i)].item;
            if (!item.Enabled() || !item.Visible() || item.IsLine())
                continue;
            const char16_t accelerator = item.Accelerator();
            if (byAccelerator) {
                if (!ItemHasFlag(item, TQuickMenuItemFlag::qmfNormalCaption) && accelerator == key)
                    found.push_back(i);
            } else if (accelerator == 0 && !item.Caption().empty() &&
                       Upper(item.Caption()[0]) == key) {
                found.push_back(i);
            }
        }
        return found;
    };
    std::vector<int> matches = candidates(true);
    if (matches.empty())
        matches = candidates(false);
    if (matches.empty())
        return false;
    const int first = matches.front();
    const bool wasHot = first == window.HotIndex();
    window.SetHotIndex(first);
    if (matches.size() == 1 || wasHot)
        Choose(window, first, false);
    return true;
}

void TQuickPopupMenu::Choose(TQuickPopupMenuWindow& window, int index, bool byMouse) {
    if (index < 0 || index >= static_cast<int>(window.Entries().size()))
        return;
    const TMenuEntryLayout& entry = window.Entries()[static_cast<std::size_t>(index)];
    TMenuItem& item = *entry.item;
    if (!entry.selectable || !item.Visible() || ItemHasFlag(item, TQuickMenuItemFlag::qmfNoClick))
        return;
    // FIXME: submenus are not opened; the editor's menus are flat.
    if (item.Count() > 0)
        return;
    window.Flash(index);
    // Only the mouse keeps the menu open on such an item; chosen by key, it closes the menu like
    // any other.
    if (byMouse && ItemHasFlag(item, TQuickMenuItemFlag::qmfNoClose)) {
        item.Click();
        return;
    }
    SetChosen(&item);
    CloseMenu();
}

// Closes from the top window downwards. Closing just some of the windows ends there; when the last
// one goes, the keyboard, the hook and the process-wide record are given up, and clearing active_
// ends the modal loop.
void TQuickPopupMenu::CloseWindows(TQuickPopupMenuWindow* from) {
    auto first = windows_.begin();
    if (from) {
        first = std::find_if(windows_.begin(), windows_.end(),
                             [from](const auto& w) { return w.get() == from; });
        if (first == windows_.end())
            return;
    }
    for (auto it = windows_.end(); it != first;) {
        --it;
        if (OnCloseWindow)
            OnCloseWindow(*this, **it);
        const platform::WindowHandle handle = (*it)->HandleAllocated() ? (*it)->Handle() : 0;
        // The capture is released only if this window still holds it, so a capture taken by some
        // other window survives.
        if (handle && platform::GetCapture() == handle)
            platform::ReleaseCapture();
        (*it)->Hide();
        closed_.push_back(std::move(*it));
    }
    windows_.erase(first, windows_.end());
    // The active_ test keeps a repeated close from running the final events and the teardown a
    // second time.
    if (!windows_.empty() || !active_)
        return;
    if (OnSelectItem)
        OnSelectItem(*this, nullptr);
    if (OnCloseMenu)
        OnCloseMenu(*this);
    platform::ReleaseKeyboard();
    platform::RemoveThreadHook(procHook_);
    procHook_ = 0;
    active_ = false;
    if (OpenMenuRecord() == this)
        OpenMenuRecord() = nullptr;
}

void TQuickPopupMenu::FreeClosedWindows() {
    closed_.clear();
}

void TQuickPopupMenu::HotItemChanged(TMenuItem* item) {
    if (OnSelectItem)
        OnSelectItem(*this, item);
}

// Moves the free notification along with the pointer. If the chosen item is destroyed before Popup
// clicks it, Notification resets chosen_ and no click happens.
void TQuickPopupMenu::SetChosen(TMenuItem* item) {
    if (item == chosen_)
        return;
    if (chosen_)
        chosen_->RemoveFreeNotification(*this);
    chosen_ = item;
    if (chosen_)
        chosen_->FreeNotification(*this);
}

void TQuickPopupMenu::Notification(TComponent& component, Operation operation) {
    TPopupMenu::Notification(component, operation);
    if (operation == Operation::Remove && &component == chosen_)
        chosen_ = nullptr;
}

// Closing from inside a window procedure is possible because CloseWindows only parks the windows;
// the one whose message is being handled outlives the call.
bool TQuickPopupMenu::WindowProcHook(void* context, const platform::Message& msg) {
    // Another program took the keyboard: the menu goes, as a menu of the system would.
    if (msg.message == platform::WM_ACTIVATEAPP && msg.wParam == 0)
        static_cast<TQuickPopupMenu*>(context)->CloseMenu();
    return false;
}

} // namespace varnel
