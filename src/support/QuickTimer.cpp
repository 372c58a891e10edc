/*
 * Brings interval ticks from the runtime's timer thread to a handler on the UI thread. A tick
 * routine posts a message that carries the timer's address to one hidden window, which the
 * module's timers share; WindowProc turns the address back into a Deliver call. Stop deletes the
 * queue timer before it takes the leftover messages out, so that none arrives for a timer that is
 * gone. The functions at the end lend one shared repeat timer to whoever asked last.
 */
#include "support/QuickTimer.h"

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <algorithm>
#include <vector>

namespace varnel::support {

namespace {

platform::WindowHandle hiddenWindow = 0;

// Made on first use; ModuleLoad uses it first, so that it is destroyed only after the static
// destructor that unloads the module (and frees the timer) has run.
std::unique_ptr<TQuickTimer>& RepeatTimerSlot() {
    static std::unique_ptr<TQuickTimer> slot;
    return slot;
}

} // namespace

TQuickTimer::~TQuickTimer() {
    Stop();
}

platform::WindowHandle TQuickTimer::TimerWindow() {
    return hiddenWindow;
}

void TQuickTimer::PrepareModule() {
    (void)RepeatTimerSlot();
}

// The repeat timer goes first, because its Stop still takes messages from the hidden window.
void TQuickTimer::ShutdownModule() {
    RepeatTimerSlot().reset();
    if (hiddenWindow != 0)
        platform::DestroyWindow(hiddenWindow);
    hiddenWindow = 0;
}

void TQuickTimer::SetInterval(int ms) {
    if (ms == interval_)
        return;
    // An interval of 0 or below leaves Enabled() false, and a later valid one does not start the
    // timer by itself.
    if (enabled_) {
        Stop();
        interval_ = ms;
        enabled_ = Start();
    } else {
        interval_ = ms;
    }
}

void TQuickTimer::SetResolution(int ms) {
    if (ms >= 0) {
        // The previous request is replaced by this one.
        resolution_ = platform::RequestTimerResolution(ms);
    } else {
        platform::RequestTimerResolution(-1);
        resolution_ = -1;
    }
}

void TQuickTimer::SetEnabled(bool on) {
    if (!on) {
        Stop();
        enabled_ = false;
        return;
    }
    // Without this, enabling twice would overwrite the first handle and leave its queue timer
    // running.
    Stop();
    enabled_ = Start();
}

bool TQuickTimer::Start() {
    if (interval_ <= 0)
        return false;
    if (hiddenWindow == 0 || !platform::IsWindow(hiddenWindow))
        hiddenWindow = platform::CreateMessageWindow(&TQuickTimer::WindowProc, nullptr);
    if (hiddenWindow == 0)
        return false;
    window_ = hiddenWindow;
    pending_.store(false);
    mergedCount_.store(0);
    // Chosen at start, so SetNoOverflow and SetMode have no effect on a running timer. Video mode
    // merges ticks whatever NoOverflow says.
    platform::TimerQueueCallback routine = noOverflow_ ? &MergingTickRoutine : &PlainTickRoutine;
    std::uint32_t num = 0;
    std::uint32_t den = 1;
    if (mode_ == TQuickTimerMode::QT_Video && platform::CounterFrequency() > 0 &&
        platform::GetCompositorRate(num, den)) {
        routine = &VideoTickRoutine;
        intervalTicks_ = static_cast<std::int64_t>(interval_) * platform::CounterFrequency() / 1000;
    }
    const platform::TimerQueueHandle t =
        platform::CreateTimerQueueTimer(routine, this, interval_, interval_);
    timer_.store(t);
    return t != 0;
}

void TQuickTimer::Stop() {
    if (const platform::TimerQueueHandle t = timer_.exchange(0); t != 0) {
        platform::DeleteTimerQueueTimer(t); // waits for a running tick routine
        RemoveQueuedTicks();
    }
    pending_.store(false);
    mergedCount_.store(0);
}

void TQuickTimer::RemoveQueuedTicks() {
    if (window_ == 0)
        return;
    // Other timers' ticks come out of the queue too. They are posted back after the loop, since
    // inside it the same peek would find them again without end.
    std::vector<platform::Message> others;
    platform::Message msg;
    while (platform::PeekMessageFiltered(msg, window_, QuickTimerTickMessage, QuickTimerTickMessage,
                                         platform::PeekRemove::Yes)) {
        if (msg.wParam != reinterpret_cast<std::uintptr_t>(this))
            others.push_back(msg);
    }
    for (const platform::Message& m : others)
        platform::PostMessage(m.window, m.message, m.wParam, m.lParam);
}

void TQuickTimer::Deliver(int merged) {
    mergedForHandler_ = merged;
    if (onTimer_)
        onTimer_.code(onTimer_.object, this);
    // Cleared after the handler, so ticks that fall due while it runs are merged as well.
    pending_.store(false);
    mergedForHandler_ = 0;
}

void TQuickTimer::PlainTickRoutine(void* self) {
    auto* t = static_cast<TQuickTimer*>(self);
    platform::PostMessage(t->window_, QuickTimerTickMessage, reinterpret_cast<std::uintptr_t>(t),
                          0);
}

void TQuickTimer::MergingTick() {
    if (pending_.load()) {
        mergedCount_.fetch_add(1);
        return;
    }
    const int merged = mergedCount_.exchange(0);
    // Set before posting: the UI thread may deliver the message and clear the flag before
    // PostMessage returns, and a later store would leave it stuck at true.
    pending_.store(true);
    if (!platform::PostMessage(window_, QuickTimerTickMessage,
                               reinterpret_cast<std::uintptr_t>(this), merged)) {
        // A full queue: keep the ticks for the next attempt instead of losing them.
        pending_.store(false);
        mergedCount_.fetch_add(merged + 1);
    }
}

void TQuickTimer::MergingTickRoutine(void* self) {
    static_cast<TQuickTimer*>(self)->MergingTick();
}

void TQuickTimer::VideoTick() {
    MergingTick();
    std::uint32_t num = 0;
    std::uint32_t den = 1;
    if (!platform::GetCompositorRate(num, den) || num == 0)
        return;
    // Aim the next tick just after a display refresh.
    const std::int64_t freq = platform::CounterFrequency();
    const std::int64_t period = std::max<std::int64_t>(freq * den / num, 1);
    const std::int64_t now = platform::QueryCounter();
    std::int64_t r = period - now % period; // time to the next blank
    // Picks the refresh nearest to the interval. With 10,000,000 counts a second, 60 Hz and 100
    // ms, period is 166,666; if r is 100,000, k is 983,333, five periods are added and r becomes
    // 933,330, so due is 93 + 2 = 95 ms. The negative branch rounds down, where plain division
    // would round towards zero.
    const std::int64_t k = intervalTicks_ + period / 2 - r;
    r += period * (k >= 0 ? k / period : -((-k + period - 1) / period));
    std::int64_t due = r * 1000 / freq;
    due = (due >= 0 && due < 2147483646) ? due + 2 : 1;
    due = std::min<std::int64_t>(due, static_cast<std::int64_t>(interval_) * 3 / 2);
    platform::ChangeTimerQueueTimer(timer_.load(), static_cast<int>(due), static_cast<int>(due));
}

void TQuickTimer::VideoTickRoutine(void* self) {
    static_cast<TQuickTimer*>(self)->VideoTick();
}

std::intptr_t TQuickTimer::WindowProc(void*, platform::WindowHandle, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == QuickTimerTickMessage && wParam != 0)
        reinterpret_cast<TQuickTimer*>(wParam)->Deliver(static_cast<int>(lParam));
    return 0;
}

// Takes the timer over from the previous event; enabling restarts it, so the first tick comes a
// full interval from now.
void StartRepeatTimer(int intervalMs, TNotifyEvent event) {
    if (!RepeatTimerSlot()) {
        RepeatTimerSlot() = std::make_unique<TQuickTimer>();
        RepeatTimerSlot()->SetNoOverflow(true);
    }
    RepeatTimerSlot()->SetInterval(intervalMs);
    RepeatTimerSlot()->SetOnTimer(event);
    RepeatTimerSlot()->SetEnabled(true);
}

// An event that has lost the timer to another cannot stop it. The event stays set after a stop, so
// a second call with it returns true again.
bool StopRepeatTimer(TNotifyEvent event) {
    if (!RepeatTimerSlot() || !(RepeatTimerSlot()->OnTimer() == event))
        return false;
    RepeatTimerSlot()->SetEnabled(false);
    return true;
}

bool StopRepeatTimerOf(const void* object) {
    if (!RepeatTimerSlot() || RepeatTimerSlot()->OnTimer().object != object)
        return false;
    RepeatTimerSlot()->SetEnabled(false);
    return true;
}

TQuickTimer* RepeatTimer() {
    return RepeatTimerSlot().get();
}

} // namespace varnel::support
