#include "Unit4.h"

#include "Accessible.h"
#include "Animate.h"
#include "ResourcePaths.h"

// The stored layout: a fixed dialog with a close box, Arial bold 17 px throughout, pixel sizes.
TForm4::TForm4(TComponent* Owner) : TForm(Owner) {
    SetName("Form4");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetCaption("Game status");
    SetClientSize(187, 204);
    SetColor(clBtnFace);
    Font()->SetName("Arial");
    Font()->SetHeight(17);
    Font()->SetStyle(fsBold);
    Font()->SetColor(clBlack);
    SetPosition(poScreenCenter);
    SetScaled(false);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    AnimateImage1 = new TAnimateImage(this);
    AnimateImage1->SetName("AnimateImage1");
    AnimateImage1->SetParent(this);
    AnimateImage1->SetBounds(40, 16, 101, 101);
    // Read as stored data, past the Glyph setter: the frame count and colour are stored too.
    AnimateImage1->Glyph()->LoadFromFile(ResourcePaths::AnimLoss);
    AnimateImage1->SetNumGlyphs(6);
    AnimateImage1->SetTransparentColor(clWhite);
    AnimateImage1->SetTabOrder(0);

    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetParent(this);
    BitBtn1->SetBounds(48, 160, 89, 33);
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetCaption("OK");
    BitBtn1->SetDefault(true);
    BitBtn1->SetModalResult(mrOk);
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
