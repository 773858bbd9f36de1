// The program entry: the title, the main window, the message loop.
#include <QApplication>
#include <memory>

#include "app/Nrg1.h"
#include "look/ClassicStyle.h"
#include "look/Startup.h"
#include "resources/ResourcePaths.h"
#include "widgets/Forms.h"

int main(int argc, char** argv) {
    pfm::PrepareScaling();
    // The game takes nothing from its command line. The toolkit would obey options there
    // (another platform, plugins from a folder named there, a style): it gets only our name.
    char fallbackName[] = "pentix";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    auto app = std::make_unique<QApplication>(qtArgc, qtArgv);
    pfm::PrepareDecorations();
    pfm::UseClassicLook();
    // The main window has a fixed size in pixels. Where the screen's scale would push it past
    // the screen's edges, start over with the largest scale at which it fits.
    const int scale = pfm::FittingScale(TForm1::kClientWidth, TForm1::kClientHeight, true);
    if (scale != pfm::CurrentScale()) {
        app.reset();
        const pfm::ScopedScale fitting(scale);
        app = std::make_unique<QApplication>(qtArgc, qtArgv);
        pfm::PrepareDecorations();
        pfm::UseClassicLook();
    }
    Application->SetTitle("Pentix");
    Application->SetIcon(QIcon(QString::fromLatin1(ResourcePaths::Icon)));
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
