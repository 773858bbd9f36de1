/*
 * Ties the form data's names to the class members, builds the dialog from that data and starts the
 * animation when FormShow runs.
 */
#include "dialogs/Unit5.h"

#include "controls/Animate.h"
#include "resources/ResourcePaths.h"
#include "widgets/Accessible.h"
#include "widgets/FormLoader.h"

namespace {
// The names the form data gives the dialog's components and handlers.
const pfm::TFormClassRegistration kForm5Class({
    "TForm5",
    {
        pfm::Field("AnimateImage1", &TForm5::AnimateImage1),
        pfm::Field("Label1", &TForm5::Label1),
        pfm::Field("BitBtn1", &TForm5::BitBtn1),
    },
    {pfm::Handler("FormShow", &TForm5::FormShow)},
});
}  // namespace

TForm5::TForm5(TComponent* Owner) : TForm(Owner) {
    // Has to come first: nothing else here sets the component pointers, and AnimateImage1 is used
    // just below.
    pfm::ReadForm(*this, ResourcePaths::Form5);
    pfm::SetAccessibleDescription(this, "Victory!!");
    pfm::SetAccessibleRole(AnimateImage1, QAccessible::Graphic);
    pfm::SetAccessibleName(AnimateImage1, "The figure with a halo");
    FinishCreate();
}

void TForm5::FormShow(TObject*) {
    AnimateImage1->SetActive(true);
}
