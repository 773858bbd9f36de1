#include "dialogs/Unit4.h"

#include "controls/Animate.h"
#include "resources/ResourcePaths.h"
#include "widgets/Accessible.h"
#include "widgets/FormLoader.h"

namespace {
// The names the form data gives the dialog's components and handlers.
const pfm::TFormClassRegistration kForm4Class({
    "TForm4",
    {
        pfm::Field("AnimateImage1", &TForm4::AnimateImage1),
        pfm::Field("BitBtn1", &TForm4::BitBtn1),
    },
    {pfm::Handler("FormShow", &TForm4::FormShow)},
});
}  // namespace

TForm4::TForm4(TComponent* Owner) : TForm(Owner) {
    pfm::ReadForm(*this, ResourcePaths::Form4);
    // The dialog has no text on screen; screen readers get one.
    pfm::SetAccessibleDescription(this, "You lost: the computer has five in a row");
    pfm::SetAccessibleRole(AnimateImage1, QAccessible::Graphic);
    pfm::SetAccessibleName(AnimateImage1, "A club strikes the figure on the head");
    FinishCreate();
}

void TForm4::FormShow(TObject*) {
    AnimateImage1->SetActive(true);
}
