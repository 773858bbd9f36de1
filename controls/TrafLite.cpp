/*
 * Draws a traffic light whose parts are all computed from the control's current size on each
 * paint, so no geometry is stored. The setters change one field and repaint; SetActiveLight then
 * also calls Change, which fires the event. Paint picks each lamp's colour by using the active
 * light's ordinal as an index into LampColors.
 */
#include "controls/TrafLite.h"

#include "widgets/FormLoader.h"

// The columns must follow the order of TActiveLight. A new value there needs a column here and a
// new upper bound in SetActiveLight.
const TColor LampColors[3][5] = {
    // alNone, alRed, alYellow, alGreen, alAll
    {TColor(RGB(64, 0, 0)), TColor(RGB(255, 0, 0)), TColor(RGB(64, 0, 0)), TColor(RGB(64, 0, 0)),
     TColor(RGB(255, 0, 0))},
    {TColor(RGB(128, 128, 64)), TColor(RGB(128, 128, 64)), TColor(RGB(255, 255, 0)),
     TColor(RGB(128, 128, 64)), TColor(RGB(255, 255, 0))},
    {TColor(RGB(0, 64, 0)), TColor(RGB(0, 64, 0)), TColor(RGB(0, 64, 0)), TColor(RGB(0, 255, 0)),
     TColor(RGB(0, 255, 0))},
};

// Comparing twice the remainder with d avoids fractions. 46/4 gives 11 with remainder 2, an exact
// half, and the odd 11 goes up to 12; 50/4 gives 12, which is even and stays.
int RoundHalfEven(int n, int d) {
    int quotient = n / d;
    int twice = 2 * (n % d);
    if (twice > d || (twice == d && quotient % 2 != 0)) ++quotient;
    return quotient;
}

TTrafficLight::TTrafficLight(TComponent* AOwner)
    : TGraphicControl(AOwner), activeLight_(alAll), caseColor_(49344) {  // RGB(192, 192, 0)
    SetWidth(48);
    SetHeight(60);
}

// The enum's base type is unsigned, so testing the upper end covers the whole range.
void TTrafficLight::SetActiveLight(TActiveLight value) {
    // Out of range values are ignored: they would index past the lamp colours.
    if (value == activeLight_ || value > alAll) return;
    activeLight_ = value;
    Repaint();
    Change();
}

void TTrafficLight::Change() {
    if (OnChange) OnChange(this);
}

void TTrafficLight::SetCaseColor(TColor value) {
    if (value == caseColor_) return;
    caseColor_ = value;
    Repaint();
}

// At 48 × 60, q is 12, m 24, s 20, t 10 and r 8 (7.5 rounded to even). The case spans x from 12 to
// 36 and the lamp centres lie at y = 10, 30 and 50.
void TTrafficLight::Paint() {
    const int W = Width(), H = Height();
    const int q = RoundHalfEven(W, 4);
    const int m = RoundHalfEven(W, 2);
    const int s = RoundHalfEven(H, 3);
    const int t = RoundHalfEven(H, 6);
    const int r = RoundHalfEven(H, 8);
    const int rows[3] = {t, t + s, t + 2 * s};

    TCanvas* canvas = Canvas();
    canvas->Brush.Color = caseColor_;
    canvas->RoundRect(q, 0, 3 * q, H, 6, 6);

    canvas->Brush.Color = clBlack;
    for (int y : rows) DrawVisors(y, q, r);

    for (int i = 0; i < 3; ++i) {
        canvas->Brush.Color = LampColors[i][activeLight_];
        DrawLamp(m, rows[i], r);
    }
}

// Each visor is a triangle with its upright side on the case edge. For y = 10, q = 12 and r = 8
// the left one joins (12, 2), (0, 2) and (12, 10).
void TTrafficLight::DrawVisors(int y, int q, int r) {
    TCanvas* canvas = Canvas();
    canvas->Polygon({{q, y - r}, {0, y - r}, {q, y}});
    canvas->Polygon({{3 * q, y - r}, {4 * q, y - r}, {3 * q, y}});
}

// The two arcs over the upper half thicken the rim to three pixels at the top, tapering to one
// at the sides: the lamp's hood.
void TTrafficLight::DrawLamp(int x, int y, int r) {
    TCanvas* canvas = Canvas();
    canvas->Ellipse(x - r, y - r, x + r, y + r);
    // Arcs run counter-clockwise by default, so going from the right end to the left one traces
    // the upper half. Only the top of the bounding box moves down, by one and then two pixels.
    canvas->Arc(x - r, y - r + 1, x + r, y + r, x + r, y, x - r, y);
    canvas->Arc(x - r, y - r + 2, x + r, y + r, x + r, y, x - r, y);
}

// What stored form data may set. Neither property declares a default: both are always stored.
namespace {
// Loading uses the same setters as code does, so a stored value equal to the constructor's causes
// no repaint.
const pfm::TKindRegistration kTrafficLightKind(pfm::NewKind(
    "TTrafficLight", "TGraphicControl", [](TComponent* owner) { return new TTrafficLight(owner); },
    pfm::TPlacement::Control, false,
    {
        pfm::EnumProperty<TTrafficLight, TActiveLight>(
            "ActiveLight",
            {{"alNone", alNone},
             {"alRed", alRed},
             {"alYellow", alYellow},
             {"alGreen", alGreen},
             {"alAll", alAll}},
            std::nullopt, [](TTrafficLight& c, TActiveLight v) { c.SetActiveLight(v); }),
        pfm::ColorProperty<TTrafficLight>("CaseColor", std::nullopt,
                                          [](TTrafficLight& c, TColor v) { c.SetCaseColor(v); }),
        pfm::EventProperty<TTrafficLight>("OnChange", &TTrafficLight::OnChange),
    }));
}  // namespace
