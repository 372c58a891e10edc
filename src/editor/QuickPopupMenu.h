#pragma once

#include "framework/PopupMenu.h"
#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace varnel {

class TQuickPopupMenuWindow;

// Menu options, one bit each in this order.
enum class TQuickPopupOption : std::uint32_t {
    poHideGutter,
    poHideSubArrows,
    poMultiAlphaBlend,
    poSingleColumn,
    poScrollOnMouseWheel,
    poClickAnyOutside, // a click on the control that opened the menu reaches it too
    poEatClicks,       // a click outside only closes the menu
};

using TQuickPopupOptions = std::uint32_t;

constexpr TQuickPopupOptions OptionBit(TQuickPopupOption option) {
    return 1u << static_cast<std::uint32_t>(option);
}

using TMenuWindowEvent = std::function<void(TComponent& sender, TQuickPopupMenuWindow& window)>;
using TMenuItemEvent = std::function<void(TComponent& sender, TMenuItem* item)>;

// A popup menu shown in the toolkit's own menu window. Popup runs the menu modally: it returns
// once the menu has closed, and only then runs the chosen item's OnClick. At most one such
// menu is open in the process.
class TQuickPopupMenu : public TPopupMenu {
public:
    static constexpr int kFirstReleaseSlack = 16; // pixels

    explicit TQuickPopupMenu(TComponent* owner = nullptr);
    ~TQuickPopupMenu() override;

    TQuickPopupOptions Options() const { return options_; }
    void SetOptions(TQuickPopupOptions options) { options_ = options; }
    bool HasOption(TQuickPopupOption option) const { return (options_ & OptionBit(option)) != 0; }

    void Popup(int x, int y) override;

    bool Active() const { return active_; }
    // The top-most open window; nullptr while the menu is closed.
    TQuickPopupMenuWindow* Window() const;
    // Whether the next button release is ignored (the one of the click that opened the menu).
    bool IgnoresFirstRelease() const { return ignoreRelease_; }

    // Closes `window` and every window above it; with nullptr the whole menu.
    void CloseWindows(TQuickPopupMenuWindow* window);
    void CloseMenu() { CloseWindows(nullptr); }

    // Chooses an entry of a window: the menu closes, and the item's OnClick runs once Popup
    // has left its loop. A qmfNoClose item clicked with the mouse runs it now and stays open.
    void Choose(TQuickPopupMenuWindow& window, int index, bool byMouse);
    // The menu's answer to a key-down; false when the key means nothing to it.
    bool HandleKey(int virtualKey);

    // The menu that is open in the process, if any.
    static TQuickPopupMenu* OpenMenu();
    static void CloseAllMenus();
    // Queues a key-down for the open menu's window, as if the key had been pressed; false
    // when no menu is open. UI thread.
    static bool PostKeyToOpenMenu(int virtualKey);

    TMenuWindowEvent OnOpenWindow;
    TMenuWindowEvent OnCloseWindow;
    // The hot item changed; nullptr when the menu closes.
    TMenuItemEvent OnSelectItem;
    TNotifyEvent OnCloseMenu;

    // Called by the windows.
    void HotItemChanged(TMenuItem* item);

protected:
    void Notification(TComponent& component, Operation operation) override;

private:
    void RunModalLoop();
    void HandleMouse(const platform::Message& msg);
    bool Accelerator(TQuickPopupMenuWindow& window, char16_t key);
    TQuickPopupMenuWindow* WindowAt(Point screen) const;
    void PassOn(const platform::Message& msg, Point screen);
    void FreeClosedWindows();
    void SetChosen(TMenuItem* item);
    static bool WindowProcHook(void* context, const platform::Message& msg);

    TQuickPopupOptions options_ = OptionBit(TQuickPopupOption::poMultiAlphaBlend) |
                                  OptionBit(TQuickPopupOption::poScrollOnMouseWheel);
    std::vector<std::unique_ptr<TQuickPopupMenuWindow>> windows_;
    // Closed windows wait here until the loop is back at its top, so that none is freed while
    // one of its own messages is being handled.
    std::vector<std::unique_ptr<TQuickPopupMenuWindow>> closed_;
    bool active_ = false;
    Point openCursor_;
    bool ignoreRelease_ = false;
    bool pressedInside_ = false;
    TMenuItem* chosen_ = nullptr;
    platform::HookHandle procHook_ = 0;
};

} // namespace varnel
