#pragma once
// The About window of a running vellumar.exe as another process sees it:
// opening it through 按钮3 and reading its label as it types.

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "tests/wine/support/ProcessProbe.h"
#include "tests/wine/support/VellumarProcess.h"

// Milliseconds on the performance counter, from an arbitrary origin.
double NowMs();

// A caption the label showed, and when it first saw it.
struct SeenCaption {
    double at;  // ms after the window was first seen
    std::string caption;
    // The caption changed after this (ms after the window was first seen):
    // when the read before, which still saw the old one, began. A sampler
    // held up by a busy machine sees a change late, not the label show it late.
    double notBefore = 0;
};

struct CaptionLog {
    std::vector<SeenCaption> changes;  // the first sample, then each change
    double longestGap = 0;             // ms: the longest wait between two samples
};

class AboutWindowProbe {
public:
    explicit AboutWindowProbe(const VellumarProcess& app) : app_(app) {}

    // Clicks 按钮3 and waits until AboutWindow is shown; false if it was not.
    // The opening time is when the window was first seen, shown or not yet.
    bool Open();
    // Asks AboutWindow to close and waits until it is gone and MainWindow
    // takes input again; false if either did not happen.
    bool Close();

    HWND Window() const { return window_; }
    HWND Label() const { return label_; }
    double OpenedAt() const { return openedAt_; }
    // ms from the opening until the window was visible.
    double ShownAfter() const { return shownAfter_; }

    // The label read at the opening, then sampled about every millisecond
    // until `stop` captions have been seen or the time runs out (ms after
    // the opening).
    CaptionLog Record(size_t stop, double untilMs) const;
    // Waits until the label shows this caption; false when the time runs out.
    bool WaitForCaption(const std::string& caption, DWORD milliseconds) const;

private:
    const VellumarProcess& app_;
    HWND window_ = nullptr;
    HWND label_ = nullptr;
    double openedAt_ = 0;
    double shownAfter_ = 0;
    SeenCaption atOpening_;
    double openingReadAt_ = 0;  // when the read at the opening began
};
