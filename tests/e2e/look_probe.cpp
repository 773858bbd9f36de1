// Shows one of the program's windows that a short e2e session cannot reach on its own (the two
// status dialogs, the equal-game box) with the program's start-up, so their look can be read
// from the screen. Usage: look_probe victory|loss|equal
#include <QApplication>
#include <cstring>

#include "dialogs/Unit4.h"
#include "dialogs/Unit5.h"
#include "look/ClassicStyle.h"
#include "look/Startup.h"
#include "widgets/Forms.h"

int main(int argc, char** argv) {
    pfm::PrepareScaling();
    QApplication app(argc, argv);
    pfm::UseClassicLook();
    Application->SetTitle("Pentix");
    const char* which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "equal") == 0) {
        Application->MessageBox("Congratulations! Equal game!!", "Game status", MB_OK);
    } else if (std::strcmp(which, "loss") == 0) {
        TForm4 form(Application);
        form.ShowModal();
    } else if (std::strcmp(which, "victory") == 0) {
        TForm5 form(Application);
        form.ShowModal();
    } else {
        return 2;
    }
    return 0;
}
