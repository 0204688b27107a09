/*
 * Runs the About window's behaviour: on creation the song starts looping and the credits
 * typewriter is started with the window's timer; each timer tick types one more step into the
 * label; destruction stops the song. The typewriter sees the timer and the label only through two
 * small adapters that wrap the controls found by name. Its state lives in the program's globals,
 * bound by reference on each call. The layout ties these handlers to the controls and is built
 * once.
 */
#include "about/AboutWindow_win.h"

#include "about/AboutSong.h"
#include "about/CreditsText.h"
#include "about/Typewriter.h"
#include "app/state/ProgramState.h"
#include "platform/ModulePlayer_win.h"

namespace {

constexpr const char k时钟1[] = "时钟1";
constexpr const char k标签[] = "标签";

// References, not copies: what StartCredits and each tick write lands in the globals and is still
// there at the next tick.
CreditsState Credits() { return {CreditLines, LineCount, CurrentLine, TypedBytes, LineBytes}; }

class TimerControl : public CreditsTimer {
public:
    explicit TimerControl(const Window& window) : timer_(window.Control(k时钟1)) {}
    void SetPeriod(int32_t milliseconds) override { SetTimerPeriod(timer_, milliseconds); }

private:
    HWND timer_;
};

class LabelControl : public CreditsLabel {
public:
    explicit LabelControl(const Window& window) : label_(window.Control(k标签)) {}
    void SetCaption(const Text& caption) override { SetLabelCaption(label_, caption); }

private:
    HWND label_;
};

// The song starts and the credits are typed while the window is open;
// closing it stops the song.
void AboutWindow_Created(Window& window) {
    PlayModule(AboutSong, AboutSongLength, Looping::Forever);  // silent when there is no sound device
    TimerControl timer(window);
    StartCredits(Credits(), CreditsText, timer);
}

void 时钟1_Tick(Window& window) {
    // Fresh adapters each tick; they hold only the control handles looked up by name.
    TimerControl timer(window);
    LabelControl label(window);
    TypeCreditsTick(Credits(), timer, label);
}

void AboutWindow_Closing(Window&) { StopModule(); }

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);

WindowLayout MakeAboutWindowLayout() {
    return {
        .name = "AboutWindow",
        .caption = "关于程序",
        .width = 349,
        .height = 103,
        .style = WS_CAPTION | WS_SYSMENU,
        .backgroundSysColour = -1,
        .background = kBlack,
        .visibleAtCreation = true,
        .topmost = true,
        .keyboardNavigation = false,  // Esc does not close it
        // clang-format off
        .controls = {
            {.name = k时钟1, .kind = ControlKind::Timer, .x = 56, .y = 88, .width = 26, .height = 26,
             .tick = 时钟1_Tick},
            {.name = k标签, .kind = ControlKind::Label, .x = 8, .y = 8, .width = 328, .height = 61,
             .textColour = kGreen, .backColour = kBlack},
        },
        // clang-format on
        .created = AboutWindow_Created,
        .destroying = AboutWindow_Closing,
    };
}

}  // namespace

const WindowLayout& AboutWindowLayout() {
    static const WindowLayout layout = MakeAboutWindowLayout();
    return layout;
}
