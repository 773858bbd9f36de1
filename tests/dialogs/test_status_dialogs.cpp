// The two game-status dialogs: their layouts, their results and the life of their animations,
// shown modally offscreen.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "base/TestHooks.h"
#include "controls/Animate.h"
#include "dialogs/Unit4.h"
#include "dialogs/Unit5.h"
#include "widgets/Forms.h"

namespace {

using pfm::testing::ScopedModalHandler;

// What the two dialogs have in common, seen through the same members.
struct StatusDialog {
    // Owns the dialog; the raw pointers below refer to its components and must not be used once
    // the form is reset or destroyed.
    std::unique_ptr<TForm> form;
    TAnimateImage* image;
    TBitBtn* ok;
    TLabel* label;  // TForm5 only
};

struct DialogCase {
    const char* name;
    std::function<StatusDialog()> make;
    int stripWidth, stripHeight, frames, frameSize;
    unsigned interval;
};

// The component pointers are read while the form still has its concrete type. Ownership moves
// last, because the local pointer is null after the move.
StatusDialog MakeForm4() {
    auto form = std::make_unique<TForm4>(nullptr);
    StatusDialog d{nullptr, form->AnimateImage1, form->BitBtn1, nullptr};
    d.form = std::move(form);
    return d;
}

StatusDialog MakeForm5() {
    auto form = std::make_unique<TForm5>(nullptr);
    StatusDialog d{nullptr, form->AnimateImage1, form->BitBtn1, form->Label1};
    d.form = std::move(form);
    return d;
}

const DialogCase kDialogs[] = {
    {"TForm4", MakeForm4, 596, 99, 6, 99, 100},
    {"TForm5", MakeForm5, 500, 100, 5, 100, 140},
};

// Places, parents, captions and tab orders are the form files' (tests/app/test_form_layouts.cpp).
TEST(StatusDialogs, Layout) {
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        StatusDialog d = c.make();
        TForm& f = *d.form;
        EXPECT_EQ(f.Caption(), "Game status");
        EXPECT_EQ(f.BorderStyle(), bsDialog);
        EXPECT_EQ(f.BorderIcons(), biSystemMenu);
        EXPECT_EQ(f.Position(), poScreenCenter);
        EXPECT_EQ(f.Color(), clBtnFace);
        EXPECT_EQ(f.Font()->Name(), "Arial");
        EXPECT_EQ(f.Font()->Height(), 17);
        EXPECT_EQ(f.Font()->Style(), fsBold);
        EXPECT_EQ(f.Font()->Color(), clBlack);

        TAnimateImage& a = *d.image;
        EXPECT_EQ(a.Parent(), &f);
        EXPECT_EQ(a.Glyph()->Width(), c.stripWidth);
        EXPECT_EQ(a.Glyph()->Height(), c.stripHeight);
        EXPECT_EQ(a.NumGlyphs(), c.frames);
        EXPECT_EQ(a.FrameWidth(), c.frameSize);
        EXPECT_EQ(a.FrameHeight(), c.frameSize);
        EXPECT_EQ(a.TransparentColor(), clWhite);
        EXPECT_EQ(a.Interval(), c.interval);
        EXPECT_EQ(a.GlyphNum(), 0);
        EXPECT_FALSE(a.Active());
        EXPECT_FALSE(a.FrameTimer()->Running());
        EXPECT_FALSE(a.TabStop());
        // The strip's own corner colour is its transparent colour, so the two agree.
        EXPECT_EQ(a.Glyph()->PixelColor(0, c.stripHeight - 1), clWhite);

        TBitBtn& ok = *d.ok;
        EXPECT_EQ(ok.Caption(), "OK");
        EXPECT_EQ(ok.Kind(), bkOK);
        EXPECT_TRUE(ok.Default());
        EXPECT_FALSE(ok.Cancel());
        EXPECT_EQ(ok.ModalResult(), mrOk);
        EXPECT_TRUE(ok.ParentFont());

        if (d.label) {
            EXPECT_EQ(d.label->Caption(), "Victory!!");
            EXPECT_EQ(d.label->Alignment(), taCenter);
            EXPECT_TRUE(d.label->AutoSize());
            EXPECT_TRUE(d.label->ParentFont());
        }
    }
}

// Each way of closing: what the handler does inside the modal loop and the result it gives.
struct CloseCase {
    const char* name;
    // Runs while ShowModal is still waiting, so it has to end the modal loop itself.
    std::function<void(StatusDialog&)> close;
    TModalResult result;
};

const CloseCase kCloses[] = {
    {"OK clicked", [](StatusDialog& d) { d.ok->Click(); }, mrOk},
    {"Enter", [](StatusDialog& d) { EXPECT_TRUE(d.form->HandleDialogKey(Qt::Key_Return)); }, mrOk},
    {"close box", [](StatusDialog& d) { d.form->Window()->close(); }, mrCancel},
    {"Escape does nothing, then the close box",
     [](StatusDialog& d) {
         // The OK button is the default but not the cancel button, so the key is left unhandled
         // and the result stays mrNone. The dialog is still open and needs the second step to
         // close.
         EXPECT_FALSE(d.form->HandleDialogKey(Qt::Key_Escape));
         EXPECT_EQ(d.form->ModalResult(), mrNone);
         d.form->Window()->close();
     },
     mrCancel},
};

// Runs both dialogs through all four ways of closing, eight modal sessions in all, each on a new
// form.
TEST(StatusDialogs, ShownModallyTheyAnimateUntilDestroyed) {
    for (const DialogCase& c : kDialogs) {
        for (const CloseCase& how : kCloses) {
            SCOPED_TRACE(std::string(c.name) + ", " + how.name);
            StatusDialog d = c.make();
            // Declared after d, so at the end of the scope it would be destroyed before the form.
            // The explicit reset below makes the stop event arrive while the counter still exists.
            int stops = 0;
            d.image->OnStop = [&](TObject*) { ++stops; };
            // Proves that the handler ran; otherwise its expectations would be skipped without a
            // failure.
            bool shown = false;
            // Installed before ShowModal, which blocks until the handler closes the dialog.
            ScopedModalHandler modal([&](TForm& form) {
                shown = true;
                EXPECT_EQ(&form, d.form.get());
                EXPECT_TRUE(d.image->Active());
                EXPECT_TRUE(d.image->FrameTimer()->Running());
                // The animation takes no focus, so the button has it (once the window is active).
                EXPECT_EQ(d.form->Window()->focusWidget(), d.ok->Widget());
                // Real ticks may have come already; delivered ones go on from there.
                const int first = d.image->GlyphNum();
                // One full round, wrap included: with 6 frames and first = 2 the expected numbers
                // are 3, 4, 5, 0, 1, 2.
                for (int i = 1; i <= c.frames; ++i) {
                    d.image->FrameTimer()->Tick();
                    EXPECT_EQ(d.image->GlyphNum(), (first + i) % c.frames);
                }
                // The strip's white shows the dialog's face colour.
                EXPECT_EQ(d.image->Surface().pixel(1, 1) | 0xFF000000u,
                          qRgb(GetRValue(ColorToRGB(clBtnFace)), GetGValue(ColorToRGB(clBtnFace)),
                               GetBValue(ColorToRGB(clBtnFace))));
                // Comes last, because the checks above need the dialog open and its animation
                // running.
                how.close(d);
            });
            EXPECT_EQ(d.form->ShowModal(), how.result);
            EXPECT_TRUE(shown);
            EXPECT_FALSE(d.form->Showing());
            // Closing hides the form without stopping the animation; the single stop event comes
            // from destroying it.
            EXPECT_EQ(stops, 0);
            d.form.reset();
            EXPECT_EQ(stops, 1);
        }
    }
}

}  // namespace
