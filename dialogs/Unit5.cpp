/*
 * Builds a fixed dialog with an animated picture, a line of text and an OK button. The constructor
 * only prepares the animation; it is started in FormShow, which runs through OnShow when the
 * dialog appears.
 */
#include "Unit5.h"

#include "Accessible.h"
#include "Animate.h"
#include "ResourcePaths.h"

// The stored layout.
TForm5::TForm5(TComponent* Owner) : TForm(Owner) {
    SetName("Form5");
    SetDialogFace({.caption = "Game status",
                   .clientWidth = 186,
                   .clientHeight = 202,
                   .fontName = "Arial",
                   .fontHeight = 17,
                   .fontStyle = fsBold,
                   .fontColor = clBlack});
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    Label1 = NewControl<TLabel>("Label1", this, 56, 128, 65, 19);
    Label1->SetAlignment(taCenter);
    Label1->SetCaption("Victory!!");

    // The picture ends at y 110, the label takes 128 to 147 and the button starts at 160, so the
    // three stay clear of each other.
    AnimateImage1 = NewControl<TAnimateImage>("AnimateImage1", this, 40, 8, 102, 102);
    // Read as stored data, past the Glyph setter: the frame count and colour are stored too.
    AnimateImage1->Glyph()->LoadFromFile(ResourcePaths::AnimWin);
    AnimateImage1->SetInterval(140);
    AnimateImage1->SetNumGlyphs(5);
    AnimateImage1->SetTransparentColor(clWhite);
    AnimateImage1->SetTabOrder(0);

    BitBtn1 = NewControl<TBitBtn>("BitBtn1", this, 48, 160, 89, 33);
    BitBtn1->SetKind(bkOK);  // caption "OK", the default button, modal result OK
    BitBtn1->SetTabOrder(1);

    // The label's caption again: a change of wording has to be made in both places to keep screen
    // and speech alike.
    pfm::SetAccessibleDescription(this, "Victory!!");
    pfm::SetAccessibleRole(AnimateImage1, QAccessible::Graphic);
    pfm::SetAccessibleName(AnimateImage1, "The figure with a halo");

    FinishCreate();
}

void TForm5::FormShow(TObject*) {
    AnimateImage1->SetActive(true);
}
