#pragma once
// The traffic light: a windowless control drawing an upright case with three lamps (red at the
// top, yellow, green at the bottom). ActiveLight says which lamps are lit, the others are dim.
#include <cstdint>

#include "base/Types.h"
#include "widgets/Controls.h"

enum TActiveLight : std::uint8_t { alNone, alRed, alYellow, alGreen, alAll };

// Lamp colours by lamp (top, middle, bottom) and by the ordinal of ActiveLight. Each lamp has
// exactly two looks: lit and dim.
extern const TColor LampColors[3][5];

// Not opaque: only the case, visors and lamps are drawn, the parent's background shows around
// them. Every setter does nothing for the current value; otherwise it stores the value and
// repaints at once, so the new state is on screen when the setter returns even if the caller
// then blocks the thread.
class TTrafficLight : public TGraphicControl {
  public:
    explicit TTrafficLight(TComponent* AOwner);  // alAll, case 49344, 48 × 60

    TActiveLight ActiveLight() const { return activeLight_; }
    void SetActiveLight(TActiveLight value);
    TColor CaseColor() const { return caseColor_; }
    void SetCaseColor(TColor value);

    // Fired after ActiveLight took a new value and the new lamps are on screen.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    virtual void Change();  // fires OnChange

  private:
    void DrawVisors(int y, int q, int r);
    void DrawLamp(int x, int y, int r);

    TActiveLight activeLight_;
    TColor caseColor_;
};

// n × 1/d rounded to the nearest integer, an exact half going to the even neighbour (n >= 0,
// d > 0). The light's lengths are derived this way.
int RoundHalfEven(int n, int d);
