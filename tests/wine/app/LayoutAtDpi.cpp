/*
 * Checks a window made in this process against its control figures, given at 96 DPI and scaled to
 * the target DPI with MulDiv. Each control's place is read in the parent's client coordinates and
 * compared within 1 pixel. Fonts are compared through their LOGFONT with DEFAULT_GUI_FONT,
 * rescaled from the screen's LOGPIXELSY to the target DPI. Button captions and credit lines are
 * measured with GDI in the control's own font, and icons are measured from their bitmaps.
 * ExpectLaidOutAt runs every other helper here.
 */
#include "tests/wine/app/LayoutAtDpi.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "about/CreditsText.h"
#include "tests/wine/support/Fonts.h"

RECT ScaledPlace(const ControlFigure& figure, int dpi) {
    // Right and bottom add a separately rounded width and height, so they can differ by a pixel
    // from a scaled right edge: x 5, width 5 at 144 DPI gives left 8 and right 16, while scaling x
    // + width gives 15. This is why callers compare with a slack of 1.
    const int left = MulDiv(figure.x, dpi, 96), top = MulDiv(figure.y, dpi, 96);
    return {left, top, left + MulDiv(figure.width, dpi, 96), top + MulDiv(figure.height, dpi, 96)};
}

bool Near(const RECT& actual, const RECT& expected, int slack) {
    return std::abs(actual.left - expected.left) <= slack && std::abs(actual.top - expected.top) <= slack &&
           std::abs(actual.right - expected.right) <= slack && std::abs(actual.bottom - expected.bottom) <= slack;
}

int LogPixelsY() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::string Describe(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%ld, %ld) %ld x %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return text;
}

namespace {

// The place of a child in its parent's client coordinates.
RECT PlaceIn(HWND parent, HWND child) {
    RECT place;
    GetWindowRect(child, &place);
    // MapWindowPoints treats the RECT as two POINTs, top-left and bottom-right, and turns both
    // from screen into the parent's client coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void ExpectGuiFontAt(HFONT font, int dpi, const char* what) {
    LOGFONTW stock = {}, actual = {};
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock), static_cast<int>(sizeof stock));
    ASSERT_EQ(GetObjectW(font, sizeof actual, &actual), static_cast<int>(sizeof actual)) << what << ": no font";
    // The stock height is for the screen's DPI, so it is rescaled: a stock height of -11 at 96 DPI
    // must become -22 at 192.
    EXPECT_EQ(actual.lfHeight, MulDiv(stock.lfHeight, dpi, LogPixelsY()))
        << what << ": the stock font's height " << stock.lfHeight << " is made for " << LogPixelsY() << " DPI";
    EXPECT_EQ(actual.lfWeight, stock.lfWeight) << what;
    EXPECT_EQ(std::wstring(actual.lfFaceName), std::wstring(stock.lfFaceName)) << what;
}

// The caption on one line in the button's font, with room left for the
// button's edges: 8 pixels across and 4 down at 96 DPI.
void ExpectCaptionFits(HWND button, int dpi, const char* what) {
    wchar_t caption[64] = L"";
    // The count excludes the terminator, and a caption longer than 63 characters is cut short, so
    // only that part is measured.
    const int length = GetWindowTextW(button, caption, 64);
    HDC dc = GetDC(button);
    // The measurement must use the button's font, not the DC's default. The previous object is put
    // back before the DC is released.
    HGDIOBJ previous = SelectObject(dc, FontOf(button));
    SIZE text = {};
    GetTextExtentPoint32W(dc, caption, length, &text);
    SelectObject(dc, previous);
    ReleaseDC(button, dc);
    RECT client;
    GetClientRect(button, &client);
    // The client rect starts at 0, so right is the width. The 8-pixel margin becomes 12 at 144
    // DPI.
    EXPECT_LE(text.cx + MulDiv(8, dpi, 96), client.right) << what << ": caption " << text.cx << " px wide";
    EXPECT_LE(text.cy + MulDiv(4, dpi, 96), client.bottom) << what << ": caption " << text.cy << " px high";
}

// Each credit line with its cursor, wrapped as the label wraps it and in
// the label's font, within the label.
void ExpectCreditsFit(HWND label) {
    RECT client;
    GetClientRect(label, &client);
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, FontOf(label));
    const TextArray lines = SplitAtBar(CreditsText);
    // TextArray is indexed from 1 to Count inclusive.
    for (int32_t i = 1; i <= lines.Count(); ++i) {
        const Text typed = Join(lines.At(i), "_");
        RECT drawn = client;
        // DT_CALCRECT wraps at the starting width and only sets the rect's extent. A word wider
        // than the label pushes right past the client edge, and too many wrapped lines push bottom
        // past it.
        DrawTextA(dc, typed.c_str(), -1, &drawn, DT_CALCRECT | DT_LEFT | DT_WORDBREAK);
        EXPECT_LE(drawn.right, client.right) << "credit line " << i << " drawn " << Describe(drawn);
        EXPECT_LE(drawn.bottom, client.bottom) << "credit line " << i << " drawn " << Describe(drawn);
    }
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
}

// The size of the window's icon of this kind (ICON_BIG or ICON_SMALL), or
// 0 when it has none.
int IconSize(HWND hwnd, WPARAM kind) {
    HICON icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, kind, 0));
    ICONINFO info = {};
    // GetIconInfo creates bitmaps that the caller must delete, which is why both are deleted
    // below.
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP colour = {};
    // Without a colour bitmap the mask is used instead. A monochrome mask is twice the icon's
    // height, but its width is the icon's, so only bmWidth is returned.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return colour.bmWidth;
}

}  // namespace

void ExpectLaidOutAt(const Window& window, int dpi) {
    // Any name other than "MainWindow" selects the About window's figures.
    const bool main = std::string(window.Layout().name) == "MainWindow";
    SCOPED_TRACE(std::string(window.Layout().name) + " at " + std::to_string(dpi) + " DPI");
    HFONT font = FontOf(window.Handle());
    ExpectGuiFontAt(font, dpi, "the window's font");
    // For example, 32 at 96 DPI becomes 48 at 144.
    EXPECT_EQ(IconSize(window.Handle(), ICON_BIG), MulDiv(32, dpi, 96)) << "the large icon";
    EXPECT_EQ(IconSize(window.Handle(), ICON_SMALL), MulDiv(16, dpi, 96)) << "the small icon";
    if (main) {
        RECT client;
        GetClientRect(window.Handle(), &client);
        // At 120 DPI, 247 scales to 308.75, which MulDiv rounds to 309. A 1-pixel tolerance is
        // allowed.
        EXPECT_NEAR(client.bottom, MulDiv(247, dpi, 96), 1) << "the client height";
    }
    for (const ControlFigure& figure : main ? kMainWindowFigures : kAboutWindowFigures) {
        HWND control = window.Control(figure.name);
        // A failed ASSERT returns from ExpectLaidOutAt and skips the remaining figures.
        ASSERT_NE(control, nullptr) << figure.name;
        const RECT place = PlaceIn(window.Handle(), control), expected = ScaledPlace(figure, dpi);
        EXPECT_TRUE(Near(place, expected, 1))
            << figure.name << " at " << Describe(place) << ", expected " << Describe(expected);
        // The continue also skips the caption, item-height and credits checks for the track bar.
        if (std::string(figure.windowClass) == "msctls_trackbar32") continue;  // keeps no font
        EXPECT_EQ(FontOf(control), font) << figure.name << " has the window's font";
        if (std::string(figure.windowClass) == "Button") ExpectCaptionFits(control, dpi, figure.name);
        if (std::string(figure.windowClass) == "ListBox") {
            // The extra pixel is scaled too: MulDiv(1, 144, 96) rounds 1.5 up to 2, while at 120
            // DPI it stays 1.
            EXPECT_EQ(SendMessageA(control, LB_GETITEMHEIGHT, 0, 0), PlainItemHeight(font) + MulDiv(1, dpi, 96))
                << figure.name;
        }
        if (std::string(figure.windowClass) == "VellumarLabel") ExpectCreditsFit(control);
    }
}
