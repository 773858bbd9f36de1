#include "Unit4.h"

#include "Accessible.h"
#include "Animate.h"
#include "ResourcePaths.h"

// The stored layout.
TForm4::TForm4(TComponent* Owner) : TForm(Owner) {
    SetName("Form4");
    SetDialogFace({.caption = "Game status",
                   .clientWidth = 187,
                   .clientHeight = 204,
                   .fontName = "Arial",
                   .fontHeight = 17,
                   .fontStyle = fsBold,
                   .fontColor = clBlack});
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    AnimateImage1 = NewControl<TAnimateImage>("AnimateImage1", this, 40, 16, 101, 101);
    // Read as stored data, past the Glyph setter: the frame count and colour are stored too.
    AnimateImage1->Glyph()->LoadFromFile(ResourcePaths::AnimLoss);
    AnimateImage1->SetNumGlyphs(6);
    AnimateImage1->SetTransparentColor(clWhite);
    AnimateImage1->SetTabOrder(0);

    BitBtn1 = NewControl<TBitBtn>("BitBtn1", this, 48, 160, 89, 33);
    BitBtn1->SetKind(bkOK);  // caption "OK", the default button, modal result OK
    BitBtn1->SetTabOrder(1);

    // The dialog has no text on screen; screen readers get one.
    pfm::SetAccessibleDescription(this, "You lost: the computer has five in a row");
    pfm::SetAccessibleRole(AnimateImage1, QAccessible::Graphic);
    pfm::SetAccessibleName(AnimateImage1, "A club strikes the figure on the head");

    FinishCreate();
}

void TForm4::FormShow(TObject*) {
    AnimateImage1->SetActive(true);
}
