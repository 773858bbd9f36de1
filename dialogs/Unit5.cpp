#include "Unit5.h"

#include "Accessible.h"
#include "Animate.h"
#include "ResourcePaths.h"

// The stored layout: a fixed dialog with a close box, Arial bold 17 px throughout, pixel sizes.
TForm5::TForm5(TComponent* Owner) : TForm(Owner) {
    SetName("Form5");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetCaption("Game status");
    SetClientSize(186, 202);
    SetColor(clBtnFace);
    Font()->SetName("Arial");
    Font()->SetHeight(17);
    Font()->SetStyle(fsBold);
    Font()->SetColor(clBlack);
    SetPosition(poScreenCenter);
    SetScaled(false);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(56, 128, 65, 19);
    Label1->SetAlignment(taCenter);
    Label1->SetCaption("Victory!!");

    AnimateImage1 = new TAnimateImage(this);
    AnimateImage1->SetName("AnimateImage1");
    AnimateImage1->SetParent(this);
    AnimateImage1->SetBounds(40, 8, 102, 102);
    // Read as stored data, past the Glyph setter: the frame count and colour are stored too.
    AnimateImage1->Glyph()->LoadFromFile(ResourcePaths::AnimWin);
    AnimateImage1->SetInterval(140);
    AnimateImage1->SetNumGlyphs(5);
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

    pfm::SetAccessibleDescription(this, "Victory!!");
    pfm::SetAccessibleRole(AnimateImage1, QAccessible::Graphic);
    pfm::SetAccessibleName(AnimateImage1, "The figure with a halo");

    FinishCreate();
}

void TForm5::FormShow(TObject*) {
    AnimateImage1->SetActive(true);
}
