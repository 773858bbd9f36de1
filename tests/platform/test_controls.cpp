// Surfaces, painting order, device contexts, windowless children and mouse routing, offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <memory>

#include "PlatformTestUtil.h"
#include "base/Errors.h"
#include "gdi/Cursors.h"
#include "widgets/Controls.h"
#include "widgets/ExtCtrls.h"

namespace {

// Fills its whole client area with `fill` on every paint and counts the paints.
class FillControl : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    TColor fill = clRed;
    // Tests compare this with an earlier reading, because the number of paints that showing the
    // form causes is not fixed here.
    int paints = 0;
    bool onlyCentre = false;  // paint only the centre pixel, leaving the rest to the erase

  protected:
    // Rectangles leave out their right and bottom edges, so the centre case fills exactly one
    // pixel. On a 40 by 30 control it is {20, 15, 21, 16}, that is pixel (20, 15).
    void Paint() override {
        ++paints;
        Canvas()->Brush.Color = fill;
        if (onlyCentre)
            Canvas()->FillRect(TRect{Width() / 2, Height() / 2, Width() / 2 + 1, Height() / 2 + 1});
        else
            Canvas()->FillRect(ClientRect());
    }
};

// A windowless control that floods far beyond its bounds, to show the clip and origin.
class Flood : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    TColor fill = clLime;
    int paints = 0;
    TPoint lastPress{-1, -1};

  protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush.Color = fill;
        // Reaches past every bound the tests give this control, on all four sides, so a missing
        // clip would colour neighbouring pixels of the parent.
        Canvas()->FillRect(TRect{-50, -50, 500, 500});
        Canvas()->Brush.Color = clBlue;
        Canvas()->FillRect(TRect{0, 0, 1, 1});  // marks the child's own origin
    }
};

// Gives each test a form with one 40 by 30 child at (10, 10). The form owns the child, so `ctl` is
// a plain pointer that must not be used after `form` is gone.
struct Fixture : ::testing::Test {
    std::unique_ptr<TTestForm> form = std::make_unique<TTestForm>(nullptr, 120, 80);
    FillControl* ctl = nullptr;

    void SetUp() override {
        ctl = new FillControl(form.get());
        ctl->SetParent(form.get());
        ctl->SetBounds(10, 10, 40, 30);
        form->FinishCreate();
        form->Show();
        // Lets the first paints happen now, so that tests start from a red surface with nothing
        // pending.
        Pump();
    }
};

using Surfaces = Fixture;

TEST_F(Surfaces, InvalidateIsDeferredUntilTheEventLoopOrUpdate) {
    ASSERT_EQ(ctl->Surface().size(), QSize(40, 30));
    EXPECT_EQ(PixelAt(ctl->Surface(), 5, 5), RGB(255, 0, 0));
    // Counts are checked relative to this value: one more paint after Pump, two more after the
    // first Update.
    const int before = ctl->paints;

    ctl->fill = clBlue;
    ctl->Invalidate();
    // The unchanged count and the old red pixel together show that Invalidate only records the
    // request.
    EXPECT_EQ(ctl->paints, before);
    EXPECT_EQ(PixelAt(ctl->Surface(), 5, 5), RGB(255, 0, 0));
    Pump();
    EXPECT_EQ(ctl->paints, before + 1);
    EXPECT_EQ(PixelAt(ctl->Surface(), 5, 5), RGB(0, 0, 255));

    ctl->fill = clLime;
    ctl->Invalidate();
    // Update carries out the pending paint itself, without a turn of the event loop.
    ctl->Update();
    EXPECT_EQ(PixelAt(ctl->Surface(), 5, 5), RGB(0, 255, 0));
    ctl->Update();  // nothing pending: no paint
    EXPECT_EQ(ctl->paints, before + 2);
}

TEST_F(Surfaces, RepaintPaintsBeforeReturning) {
    ctl->fill = clYellow;
    ctl->Repaint();
    // (39, 29) is the last pixel of the 40 by 30 surface, so reaching it shows that the fill
    // covered the full client area.
    EXPECT_EQ(PixelAt(ctl->Surface(), 39, 29), RGB(255, 255, 0));
    // What Qt shows is the surface.
    const QImage shown = ctl->Widget()->grab().toImage();
    EXPECT_EQ(PixelAt(shown, 39, 29), RGB(255, 255, 0));
}

TEST_F(Surfaces, InvalidateErasesWithColourUnlessOpaque) {
    {
        // Puts a marker colour on the surface that neither the erase nor Paint produces. Whatever
        // still has it after a paint was left untouched. The inner scope releases the context
        // before the control paints.
        DCHandle dc = GetDC(ctl);
        FillSolidRect(dc, TRect{0, 0, 40, 30}, RGB(1, 2, 3));
    }
    // From here Paint touches only (20, 15). The corner (0, 0) therefore reports what the erase
    // did, and the centre reports that Paint ran.
    ctl->onlyCentre = true;
    ctl->SetColor(clWhite);  // invalidates with erase
    ctl->Update();
    EXPECT_EQ(PixelAt(ctl->Surface(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(ctl->Surface(), 20, 15), RGB(255, 0, 0));

    // With csOpaque set the same steps must leave the marker in the corner, while the red centre
    // proves that a paint did take place.
    ctl->SetControlStyle(ctl->ControlStyle() | csOpaque);
    {
        DCHandle dc = GetDC(ctl);
        FillSolidRect(dc, TRect{0, 0, 40, 30}, RGB(1, 2, 3));
    }
    ctl->Repaint();
    EXPECT_EQ(PixelAt(ctl->Surface(), 0, 0), RGB(1, 2, 3)) << "an opaque control is not erased";
    EXPECT_EQ(PixelAt(ctl->Surface(), 20, 15), RGB(255, 0, 0));
}

TEST_F(Surfaces, NothingIsPaintedWhileLoading) {
    auto* other = new FillControl(form.get());
    // Loading starts before the parent and bounds are set, so none of these steps, nor the
    // explicit Repaint, may reach Paint.
    other->BeginLoading();
    other->SetParent(form.get());
    other->SetBounds(60, 10, 10, 10);
    other->Repaint();
    EXPECT_EQ(other->paints, 0);
    other->EndLoading();
    // The requests made during loading end up as a single paint once loading is over.
    other->Update();
    EXPECT_EQ(other->paints, 1);
}

TEST_F(Surfaces, GetDcDrawsOnTheSurfaceWithoutPaint) {
    const int before = ctl->paints;
    {
        DCHandle dc = GetDC(ctl);
        ASSERT_NE(dc.get(), nullptr);
        SetPixel(dc, 3, 4, RGB(9, 8, 7));
        // The clip is in the control's own coordinates: it starts at 0, 0 although the control
        // sits at (10, 10) in the form.
        EXPECT_EQ(dc.get()->clip, (TRect{0, 0, 40, 30}));
    }
    // Read before the event loop runs, so the pixel can only have come from the direct drawing.
    EXPECT_EQ(PixelAt(ctl->Surface(), 3, 4), RGB(9, 8, 7));
    EXPECT_EQ(ctl->paints, before);
    Pump();
    EXPECT_EQ(ctl->paints, before) << "a flush only copies the surface";
    EXPECT_EQ(PixelAt(ctl->Widget()->grab().toImage(), 3, 4), RGB(9, 8, 7));
}

TEST_F(Surfaces, GetDcOfAControlWithoutSurfaceThrows) {
    // A control pointer that is null must lead to an exception, not to an empty handle that later
    // drawing calls would have to check.
    TWinControl* nowhere = nullptr;
    EXPECT_THROW(GetDC(nowhere), pfm::EPlatformError);
}

TEST_F(Surfaces, ResizingKeepsTheSurfaceAtClientSizeAndRepaintsIt) {
    int resized = 0;
    ctl->OnResize = [&](TObject*) { ++resized; };
    // The size goes from 40 by 30 to 50 by 20, and OnResize is called once before SetBounds
    // returns.
    ctl->SetBounds(10, 10, 50, 20);
    EXPECT_EQ(resized, 1);
    ctl->SetBounds(12, 12, 50, 20);  // a move is no size change
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(ctl->Surface().size(), QSize(50, 20));
    EXPECT_EQ(ctl->Widget()->geometry(), QRect(12, 12, 50, 20));
    // The colour changes after the resize but before the event loop runs. Fuchsia at (49, 19), the
    // new last pixel, shows that the repaint was still pending and covers the new size.
    ctl->fill = clFuchsia;
    Pump();
    EXPECT_EQ(PixelAt(ctl->Surface(), 49, 19), RGB(255, 0, 255));
}

TEST_F(Surfaces, AnExceptionInPaintReachesTheErrorBox) {
    // Must exist before the first failing paint, so that the box it causes is recorded.
    MessageBoxLog log;
    class Failing : public TCustomControl {
      public:
        using TCustomControl::TCustomControl;

      protected:
        void Paint() override { throw pfm::EPlatformError("Paint failed"); }
    };
    auto* bad = new Failing(form.get());
    bad->SetParent(form.get());
    bad->SetBounds(0, 0, 5, 5);
    bad->Repaint();  // painted outside a paint event: the box comes at once
    ASSERT_EQ(log.calls.size(), 1u);
    // The box text is the exception message with a full stop added.
    EXPECT_EQ(log.calls[0].text, "Paint failed.");
    EXPECT_EQ(log.calls[0].flags, MB_OK | MB_ICONERROR);
    bad->Invalidate();
    Pump();  // inside a paint event: the box follows from the event loop
    Pump();
    EXPECT_EQ(log.calls.size(), 2u);
}

// ---------------------------------------------------------------------------------------------

using Windowless = Fixture;

TEST_F(Windowless, ChildIsPaintedOnTheParentSurfaceClippedWithItsOwnOrigin) {
    auto* flood = new Flood(form.get());
    // Covers x 30 to 39 and y 20 to 24 on the form's surface. The checks below take the last pixel
    // inside, (39, 24), and the first ones outside to the right, left and bottom.
    flood->SetBounds(30, 20, 10, 5);
    flood->SetParent(form.get());
    form->Update();
    const QImage& s = form->Surface();
    // The control drew this at its own (0, 0), which the canvas moved to (30, 20) on the parent.
    EXPECT_EQ(PixelAt(s, 30, 20), RGB(0, 0, 255)) << "child origin";
    EXPECT_EQ(PixelAt(s, 39, 24), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(s, 40, 24), ColorToRGB(clBtnFace)) << "clipped at the right";
    EXPECT_EQ(PixelAt(s, 29, 20), ColorToRGB(clBtnFace)) << "clipped at the left";
    EXPECT_EQ(PixelAt(s, 35, 25), ColorToRGB(clBtnFace)) << "clipped at the bottom";
}

TEST_F(Windowless, RepaintInvalidatesWithEraseAndTheParentPaintsBeforeReturning) {
    auto* flood = new Flood(form.get());
    flood->SetBounds(60, 40, 10, 10);
    flood->SetParent(form.get());
    form->Update();
    // Something that is not the control's: the erase removes it.
    {
        DCHandle dc = GetDC(form.get());
        SetPixel(dc, 61, 41, RGB(7, 7, 7));
    }
    flood->fill = clAqua;
    flood->Repaint();
    EXPECT_EQ(PixelAt(form->Surface(), 61, 41), RGB(0, 255, 255));
    // The grabbed image shows the form with its menu bar, whereas the surface holds the client
    // area alone, so y is moved down by the bar's height.
    EXPECT_EQ(PixelAt(form->Widget()->grab().toImage(), 61, 41 + form->MenuBarHeight()),
              RGB(0, 255, 255));
}

TEST_F(Windowless, HidingAndMovingRestoreTheBackground) {
    auto* flood = new Flood(form.get());
    flood->SetBounds(60, 40, 10, 10);
    flood->SetParent(form.get());
    form->Update();
    // Old and new areas do not overlap: x 60 to 69 against 80 to 89. The pixel at 65 must return
    // to the form's colour, and the one at 85 must show the control.
    flood->SetBounds(80, 40, 10, 10);
    form->Update();
    EXPECT_EQ(PixelAt(form->Surface(), 65, 45), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelAt(form->Surface(), 85, 45), RGB(0, 255, 0));
    flood->Hide();
    form->Update();
    EXPECT_EQ(PixelAt(form->Surface(), 85, 45), ColorToRGB(clBtnFace));
}

TEST_F(Windowless, CanvasOutsidePaintDrawsOnTheParentAtOnce) {
    auto* box = new TPaintBox(form.get());
    box->SetBounds(60, 10, 30, 30);
    box->SetParent(form.get());
    form->Update();
    box->Canvas()->Brush.Color = clRed;
    // The box spans x 60 to 89, so a width of 100 is cut there: 89 turns red and 90 keeps the
    // form's colour.
    box->Canvas()->FillRect(TRect{0, 0, 100, 2});  // clipped to the box
    EXPECT_EQ(PixelAt(form->Surface(), 60, 10), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(form->Surface(), 89, 11), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(form->Surface(), 90, 10), ColorToRGB(clBtnFace));
    // The drawing must outlast the pending events, since no paint of the box would bring it back.
    Pump();
    EXPECT_EQ(PixelAt(form->Widget()->grab().toImage(), 60, 10 + form->MenuBarHeight()),
              RGB(255, 0, 0));
}

TEST_F(Windowless, ParentPaintHandlerMayDrawOnAChildCanvas) {
    // The board draws its stones this way: in the window's paint, on the paint box's canvas.
    auto* box = new TPaintBox(form.get());
    box->SetBounds(60, 10, 30, 30);
    box->SetParent(form.get());
    form->OnPaint = [&](TObject*) {
        box->Canvas()->Brush.Color = clNavy;
        // Child coordinates 2 and 3 land on 62 and 63 across and on 12 and 13 down, so (64, 12) is
        // the first pixel to the right of the square.
        box->Canvas()->FillRect(TRect{2, 2, 4, 4});
    };
    form->Repaint();
    EXPECT_EQ(PixelAt(form->Surface(), 62, 12), ColorToRGB(clNavy));
    EXPECT_EQ(PixelAt(form->Surface(), 64, 12), ColorToRGB(clBtnFace));
}

// The first control covers x 60 to 99 and y 10 to 49, the second x 80 to 119 and y 30 to 69. A
// point in the overlap belongs to the one added later, and a point outside both goes to the form.
TEST_F(Windowless, MousePressGoesToTheTopmostChildUnderThePoint) {
    auto* below = new Flood(form.get());
    below->SetBounds(60, 10, 40, 40);
    below->SetParent(form.get());
    auto* above = new Flood(form.get());
    above->SetBounds(80, 30, 40, 40);
    above->SetParent(form.get());
    // Positions are relative to the sender: (85, 35) on the form arrives as (5, 5) in the control
    // placed at (80, 30).
    struct Press {
        TObject* sender;
        TMouseButton button;
        int x, y;
    };
    std::vector<Press> presses;
    auto record = [&](TObject* s, TMouseButton b, TShiftState, int x, int y) {
        presses.push_back({s, b, x, y});
    };
    below->OnMouseDown = record;
    above->OnMouseDown = record;
    form->OnMouseDown = record;
    int clicks = 0;
    above->OnClick = [&](TObject*) { ++clicks; };

    // On a release, the set of buttons still held is empty, as Qt reports it. The event can live
    // on the stack because sendEvent delivers it before returning.
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b) {
        QMouseEvent e(type, p, form->ClientWidget()->mapToGlobal(p), b,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
        QCoreApplication::sendEvent(form->ClientWidget(), &e);
    };
    send(QEvent::MouseButtonPress, {85, 35}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {85, 35}, Qt::LeftButton);
    send(QEvent::MouseButtonPress, {65, 15}, Qt::RightButton);
    send(QEvent::MouseButtonPress, {5, 70}, Qt::LeftButton);
    // The extra buttons (back, forward) reach no control.
    send(QEvent::MouseButtonPress, {85, 35}, Qt::BackButton);
    send(QEvent::MouseButtonRelease, {85, 35}, Qt::BackButton);
    send(QEvent::MouseButtonPress, {85, 35}, Qt::ForwardButton);

    // Seven events are sent, and only the left, right and left presses count. The size is asserted
    // because the lines below index the vector.
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].sender, above);
    EXPECT_EQ(presses[0].x, 5);
    EXPECT_EQ(presses[0].y, 5);
    EXPECT_EQ(presses[1].sender, below);
    EXPECT_EQ(presses[1].button, mbRight);
    EXPECT_EQ(presses[1].x, 5);
    // Neither child contains (5, 70), so the form receives it with its coordinates unshifted.
    EXPECT_EQ(presses[2].sender, form.get());
    EXPECT_EQ(presses[2].x, 5);
    EXPECT_EQ(presses[2].y, 70);
    // Comes from the left press and release at the same point; the back button's pair adds none.
    EXPECT_EQ(clicks, 1);
}

// Throws a plain standard exception, so handling must not depend on the platform's own exception
// type. The second press proves that the first failure left mouse routing working.
TEST_F(Windowless, AnExceptionInAMouseHandlerIsShownAndInputGoesOn) {
    MessageBoxLog log;
    auto* flood = new Flood(form.get());
    flood->SetBounds(60, 10, 40, 40);
    flood->SetParent(form.get());
    int presses = 0;
    flood->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++presses;
        throw std::runtime_error("Cell is taken");
    };
    for (int i = 0; i < 2; ++i) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(70, 20), QPointF(70, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->ClientWidget(), &e);
    }
    EXPECT_EQ(presses, 2);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].text, "Cell is taken.");
}

// ---------------------------------------------------------------------------------------------

TEST(ControlTree, ColourAndFontFollowTheParentUntilSetOwn) {
    TTestForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* inner = new FillControl(&form);
    inner->SetParent(panel);
    // Inherited over two levels: the panel follows the form, and the control follows the panel.
    EXPECT_EQ(inner->Color(), clBtnFace);
    panel->SetColor(clTeal);
    EXPECT_EQ(inner->Color(), clTeal);
    EXPECT_TRUE(inner->ParentColor());
    // Setting an own colour cuts the link, so the panel's next change no longer arrives.
    inner->SetColor(clMaroon);
    panel->SetColor(clOlive);
    EXPECT_EQ(inner->Color(), clMaroon);

    form.Font()->SetHeight(17);
    form.Font()->SetStyle(fsBold);
    EXPECT_EQ(panel->Font()->Height(), 17);
    EXPECT_EQ(inner->Font()->Style(), fsBold);
    // Changing one attribute detaches the whole font from the form. The height of 17 inherited
    // earlier stays, and the form's later 20 stops at the panel.
    panel->Font()->SetName("Courier");
    EXPECT_FALSE(panel->ParentFont());
    form.Font()->SetHeight(20);
    EXPECT_EQ(panel->Font()->Height(), 17);
    EXPECT_EQ(inner->Font()->Name(), "Courier") << "follows its own parent";
}

// The form owns all three objects, while the panel is the parent of two. Deleting one must update
// both the owner's and the parent's lists, or a later destructor would meet a dead pointer.
TEST(ControlTree, ParentDestroysItsChildrenAndChildrenLeaveTheirParent) {
    TTestForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* a = new FillControl(&form);
    a->SetParent(panel);
    auto* b = new Flood(&form);
    b->SetParent(panel);
    EXPECT_EQ(panel->ControlCount(), 2);
    delete b;
    EXPECT_EQ(panel->ControlCount(), 1);
    // Taken after `b` is gone, so the drop of two stands for the panel and `a`.
    const int owned = form.ComponentCount();
    delete panel;  // takes `a` with it, which leaves the form's component list
    EXPECT_EQ(form.ComponentCount(), owned - 2);
    EXPECT_EQ(form.ControlCount(), 0);
}

TEST(ControlTree, WindowedChildGeometryIsInTheParentClientArea) {
    TTestForm form(nullptr, 300, 200);
    form.FinishCreate();
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    // The panel ends at y 241, beyond the height of 200 given to the form; its geometry is kept as
    // set, not cut to fit.
    panel->SetBounds(8, 120, 217, 121);
    EXPECT_EQ(panel->Widget()->parentWidget(), form.ClientWidget());
    EXPECT_EQ(panel->Widget()->geometry(), QRect(8, 120, 217, 121));
    panel->Hide();
    // The form is never shown in this test, so isVisible would be false in both cases. isVisibleTo
    // asks only about the state below the client widget.
    EXPECT_FALSE(panel->Widget()->isVisibleTo(form.ClientWidget()));
    panel->Show();
    EXPECT_TRUE(panel->Widget()->isVisibleTo(form.ClientWidget()));
}

TEST(ControlTree, TextChangedFollowsEveryCaptionChange) {
    class Caps : public TCustomControl {
      public:
        using TCustomControl::TCustomControl;
        std::vector<std::string> seen;

      protected:
        void TextChanged() override {
            seen.push_back(Caption());
            // The nested call notifies again, now with the empty text, and the check stops it
            // there. The later explicit SetCaption("") changes nothing and so adds no third entry.
            if (!Caption().empty()) SetCaption("");  // the way a control refuses a caption
        }
    };
    Caps c(nullptr);
    c.SetCaption("Panel1");
    c.SetCaption("");
    EXPECT_EQ(c.Caption(), "");
    EXPECT_EQ(c.seen, (std::vector<std::string>{"Panel1", ""}));
}

TEST(Cursors, SetCursorReturnsThePreviousOneAndShowsTheWaitCursor) {
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    // An identifier that is not a known cursor gives null.
    EXPECT_EQ(LoadCursor(nullptr, 1), nullptr);
    const HCURSOR saved = SetCursor(wait);
    EXPECT_EQ(saved, arrow);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Putting the arrow back removes the application-wide override altogether, so nothing carries
    // over to later tests.
    EXPECT_EQ(SetCursor(saved), wait);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
