/*
 * Connects one plug-in instance to its host, to the module's shared helper and to the application
 * object. The constructor saves the shared main window and handlers before replacing them, and a
 * failed construction puts them back. HandleRequest then takes the host's calls: menu codes become
 * key presses, an editor request shows or hides the editor together with its frame hook, and a
 * picture request renders the editor into memory the host supplies. Painting and the test of which
 * editor a control belongs to both depend on the window stored by SetEditorWindow.
 */
#include "plugin/NativeVarnelPlug.h"

#include "controls/QuickWinControl.h"
#include "dsp/SoundProcs.h"
#include "editor/QuickPopupMenu.h"
#include "framework/Control.h"
#include "framework/TextConversion.h"
#include "framework/WinControl.h"
#include "graphics/DIB.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "plugin/PlugHelper.h"
#include "support/AnimationTimer.h"

#include <algorithm>
#include <string>

namespace varnel {

namespace {

// The host's navigation codes for an open menu: the key sent for a positive and for a
// negative amount (0: none).
struct MenuNavigation {
    std::int32_t index;
    int forward;
    int backward;
};

constexpr MenuNavigation kMenuNavigation[] = {
    {0, platform::VK_DOWN, platform::VK_UP},
    {1, platform::VK_DOWN, platform::VK_UP},
    {3, platform::VK_DOWN, platform::VK_UP},
    {7, platform::VK_DOWN, platform::VK_UP},
    {10, platform::VK_RETURN, 0},
    {11, platform::VK_ESCAPE, 0},
    {13, platform::VK_UP, 0},
    {40, platform::VK_UP, 0},
    {14, platform::VK_DOWN, 0},
    {41, platform::VK_DOWN, 0},
    {42, platform::VK_LEFT, 0},
    {43, platform::VK_RIGHT, 0},
};

// One key whatever the amount: a host that sends -3 means "up", not three times.
std::intptr_t ForwardMenuKey(std::int32_t index, std::intptr_t amount) {
    if (!TQuickPopupMenu::OpenMenu())
        return 0;
    for (const MenuNavigation& n : kMenuNavigation) {
        if (n.index != index)
            continue;
        const int key = amount > 0 ? n.forward : amount < 0 ? n.backward : 0;
        if (key != 0)
            TQuickPopupMenu::PostKeyToOpenMenu(key);
        // A listed index counts as handled even when no key goes out: index 10 with amount -1
        // picks backward, which is 0, posts nothing and still returns 1.
        return 1;
    }
    return 0;
}

} // namespace

TNativeVarnelPlug::TNativeVarnelPlug(VarnelHost* host, std::intptr_t tag) : TVarnelPlug(host, tag) {
    TPlugHelper* helper = TPlugHelper::Module();
    TApplication& application = TApplication::Instance();
    // Copied before the first change below, since RestoreProcessState can only put back what is
    // saved here.
    before_ = {helper->MainWindow, application.OnHint, application.OnGetMainFormHandle};

    Request(VARNEL_HOST_CONSTRUCT, 0, 0);
    helper->AddInstance(this);
    try {
        helper->MainWindow = Request(VARNEL_HOST_MAIN_WINDOW, 0, 0);
        // Both handlers capture the helper, not this instance, so they stay usable after the
        // instance is gone. MainWindow is read at call time, so a later instance's value is the
        // one reported.
        application.OnGetMainFormHandle = [helper](TApplication&) { return helper->MainWindow; };
        application.OnHint = [helper](TComponent&) { helper->RouteHint(); };

        renderer_ = std::make_unique<TAudioRenderer>();
        renderer_->SetSampleRate(44100);
        // The host's path manager and its text are asked for as every instance does; this
        // effect has no use for either.
        Request(VARNEL_HOST_PATH_MANAGER, 0, 0);
        Request(VARNEL_HOST_TEXT, 0, 0);
    } catch (...) {
        // A constructor that throws never reaches its own destructor, so the registration and
        // handlers have to be undone here.
        RestoreProcessState();
        throw;
    }
}

TNativeVarnelPlug::~TNativeVarnelPlug() {
    if (support::HasAnimationService())
        support::UnregisterFrameCallbacksOf(this);
    // Must run while EditorForm is still set: EditorContains answers false without a form, and the
    // menu would stay open over a dying editor.
    CloseEditorMenu();
    if (TPlugHelper* helper = TPlugHelper::Module())
        helper->RemoveInstance(this);
    // Once construction has finished, before_ is empty and other instances may rely on the
    // handlers, so they are left alone.
    if (!constructed_)
        RestoreProcessState();
    renderer_.reset();
    // Clear the field before the form goes, so nothing reaches a half-destroyed editor.
    std::unique_ptr<TPluginSupportForm> form = std::move(EditorForm);
    form.reset();
}

// Moves the saved handlers out of before_, so it can restore them only once. Removing an instance
// that is no longer listed does nothing, which lets the destructor call this after its own
// RemoveInstance.
void TNativeVarnelPlug::RestoreProcessState() {
    TPlugHelper* helper = TPlugHelper::Module();
    if (!helper)
        return;
    helper->RemoveInstance(this);
    helper->MainWindow = before_.mainWindow;
    TApplication& application = TApplication::Instance();
    application.OnHint = std::move(before_.onHint);
    application.OnGetMainFormHandle = std::move(before_.onGetMainFormHandle);
}

std::intptr_t TNativeVarnelPlug::HandleRequest(std::int32_t code, std::int32_t index,
                                               std::intptr_t value) {
    if (code == VARNEL_REQ_MENU_KEY)
        return ForwardMenuKey(index, value);
    TPlugHelper* helper = TPlugHelper::Module();
    if (code == VARNEL_REQ_EDITOR && helper) {
        // Nonzero shows the editor and zero hides it. The result is 0 either way; only menu keys
        // can return 1.
        if (value != 0) {
            helper->ShowEditor(this);
            SetFrameHook(true);
        } else {
            // A host may hide the editor from a callback of its own that the menu's loop runs.
            CloseEditorMenu();
            SetFrameHook(false);
            helper->HideEditor(this);
        }
    } else if (code == VARNEL_REQ_PICTURE && value != 0) {
        PaintPicture(*reinterpret_cast<VarnelPictureRequest*>(value));
    }
    return 0;
}

// Keeps two forms of the same panel: the runtime's handle for calls made in this module, and the
// value in the record for the host.
void TNativeVarnelPlug::SetEditorWindow(platform::WindowHandle panel) {
    editorWindow_ = panel;
    std::intptr_t value = static_cast<std::intptr_t>(panel);
#ifdef _WIN32
    // Under the headless backend the panel has no HWND; the runtime's handle stands for it.
    if (const std::uint64_t hwnd = platform::NativeWindowId(panel); hwnd != 0)
        value = static_cast<std::intptr_t>(hwnd);
#endif
    SetEditorHandle(value);
}

void TNativeVarnelPlug::PaintPicture(VarnelPictureRequest& picture) const {
    const platform::WindowHandle editor = EditorWindow();
    // A request whose WidthWritten is already nonzero is left untouched, so the caller has to pass
    // it as zero to get a picture.
    if (editor == 0 || picture.WidthWritten != 0)
        return;
    TWinControl* owner = TWinControl::FindControl(editor);
    if (!owner)
        return;
    // Takes the window's own control if it has the right type, otherwise the first direct child
    // that does; deeper levels are not searched.
    auto* control = dynamic_cast<TQuickWinControl*>(owner);
    for (auto it = owner->Controls().begin(); !control && it != owner->Controls().end(); ++it)
        control = dynamic_cast<TQuickWinControl*>(*it);
    if (!control)
        return;
    // The picture is cropped, not scaled: a 600 x 400 control with limits of 500 x 500 gives 500 x
    // 400. A negative limit counts as 0.
    const int w = std::max(0, std::min(control->Width(), picture.MaxWidth));
    const int h = std::max(0, std::min(control->Height(), picture.MaxHeight));
    // The size is stored before Pixels is tested, so a request with null Pixels still learns the
    // size.
    picture.WidthWritten = w;
    picture.HeightWritten = h;
    if (w == 0 || h == 0 || !picture.Pixels)
        return;

    TDIB& surface = AcquireTempDIB(w, h);
    // Gives the temporary surface back on every way out, including an exception from Compose.
    struct Release {
        TDIB& dib;
        ~Release() { ReleaseTempDIB(dib); }
    } release{surface};
    surface.FillRect({0, 0, w, h}, 0xFF000000u);
    // A parked editor is not showing, so its paint list cannot be built; plain z order paints
    // the same picture.
    const bool parked = !control->Showing();
    // The state is read once into parked, so the lock and the unlock below stay paired.
    if (parked)
        control->PaintList().Lock();
    control->Compose(surface, Region(Rect{0, 0, w, h}));
    if (parked)
        control->PaintList().Unlock();

    // 24-bit rows of exactly w x 3 bytes, bottom row first.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* from = surface.ScanLine(y);
        // With w = 2 and h = 3, row 0 goes to byte 12 and row 2 to byte 0. The buffer must hold w
        // * h * 3 bytes, as rows have no padding.
        std::uint8_t* to = picture.Pixels + static_cast<std::size_t>(h - 1 - y) * w * 3;
        // Source pixels are four bytes wide and the fourth is dropped.
        for (int x = 0; x < w; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

// Builds the same function and object pair on each call, so SetFrameHook can unregister exactly
// what it registered earlier.
platform::FrameCallback TNativeVarnelPlug::AnimationFrameCallback() {
    return {[](void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
                static_cast<TNativeVarnelPlug*>(object)->AnimationFrame();
            },
            this};
}

void TNativeVarnelPlug::SetFrameHook(bool on) {
    // A follower: the hook sees every frame that runs, but an editor with nothing moving keeps
    // the clock asleep.
    if (on)
        support::FollowFrames(AnimationFrameCallback());
    else if (support::HasAnimationService())
        support::UnregisterFrameCallback(AnimationFrameCallback());
}

void TNativeVarnelPlug::ShowHintMessage(std::u16string_view text) {
    VarnelHost* host = Host();
    // The converted text is a local, so the pointer given to the host is good only until HintText
    // returns.
    const std::string utf8 = Utf16ToUtf8(text);
    host->Ops->HintText(host, HostTag(), utf8.c_str());
}

void TNativeVarnelPlug::ShowPercentHint(std::int32_t value, std::int32_t max) {
    // Dividing as doubles keeps the fraction: 1 of 4 gives 0.25, where integers would give 0.
    const std::string text = PercentText(static_cast<double>(value) / static_cast<double>(max));
    ShowHintMessage(Utf8ToUtf16(text));
}

// The text lives in namePath_, so the returned pointer holds only until the next call or the end
// of the instance. Without a long name the result is a lone backslash.
const char16_t* TNativeVarnelPlug::GetNamePath() {
    const VarnelPlugInfo* info = Public()->Info;
    namePath_ = info && info->LongName ? Utf8ToUtf16(info->LongName) : std::u16string();
    namePath_ += u'\\';
    return namePath_.c_str();
}

void TNativeVarnelPlug::CloseEditorMenu() const {
    TQuickPopupMenu* open = TQuickPopupMenu::OpenMenu();
    // Only one open menu is looked at, and it may belong to another instance's editor; that one
    // stays open.
    const auto* control = open ? dynamic_cast<const TControl*>(open->PopupComponent()) : nullptr;
    if (control && EditorContains(*control))
        open->CloseMenu();
}

bool TNativeVarnelPlug::EditorContains(const TControl& control) const {
    if (!EditorForm)
        return false;
    // Ownership by the form settles it without any window, so this also works before the panel
    // exists.
    if (control.Owner() == EditorForm.get())
        return true;
    const platform::WindowHandle editor = EditorWindow();
    if (editor == 0)
        return false;
    const TControl* windowed = &control;
    // A control that is not a TWinControl is located through its parent's window.
    if (!dynamic_cast<const TWinControl*>(windowed))
        windowed = control.Parent();
    if (!windowed)
        return false;
    // Climbs from the control's window to the top level, where the parent is 0, so controls nested
    // at any depth are found.
    for (platform::WindowHandle h = windowed->InputWindow(); h != 0; h = platform::GetParent(h)) {
        if (h == editor)
            return true;
    }
    return false;
}

void TNativeVarnelPlug::NotifyIdle() const {
    Request(VARNEL_HOST_IDLE, 0, 0);
}

} // namespace varnel
