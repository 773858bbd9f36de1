#pragma once
// Plain value types shared by the whole platform layer: colours, points and rectangles with the
// conventions of the classic Windows API (rectangles exclude their right and bottom edges).
#include <cstdint>

using TColor = std::int32_t;     // 0x00BBGGRR for plain colours; top bit set names a system colour
using COLORREF = std::uint32_t;  // always a plain 0x00BBGGRR value
using DWORD = std::uint32_t;
using UINT = unsigned int;

constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) {
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return int((c >> 16) & 0xFF);
}

// Plain colours.
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
// System colours: the system colour index with the top bit set.
constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clWindowText = clSystemColor | 8, clHighlight = clSystemColor | 13,
                 clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                 clBtnText = clSystemColor | 18, clBtnHighlight = clSystemColor | 20,
                 cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                 clWindow = clSystemColor | 5;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clPaletteRelative = 0x02000000;

// Resolves a system colour to its plain value (a fixed classic scheme: face 192,192,192,
// shadow 128,128,128, highlight white, window text black); plain colours pass unchanged, the
// palette-relative flag is cleared.
COLORREF ColorToRGB(TColor color);

struct TPoint {
    int X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive, as the drawing primitives take them.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};
constexpr TRect Rect(int l, int t, int r, int b) {
    return TRect{l, t, r, b};
}
constexpr TRect Bounds(int l, int t, int w, int h) {
    return TRect{l, t, l + w, t + h};
}

// Grows the rectangle by dx on the left and right and by dy on top and bottom (negative: shrinks).
void InflateRect(TRect& r, int dx, int dy);
void OffsetRect(TRect& r, int dx, int dy);
