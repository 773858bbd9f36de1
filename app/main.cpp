// The program entry: the title, the main window, the message loop.
#include <QApplication>

#include "ClassicStyle.h"
#include "Forms.h"
#include "Nrg1.h"
#include "ResourcePaths.h"
#include "Startup.h"

int main(int argc, char** argv) {
    pfm::PrepareScaling();
    // The game takes nothing from its command line. The toolkit would obey options there
    // (another platform, plugins from a folder named there, a style): it gets only our name.
    char fallbackName[] = "pentix";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    pfm::PrepareDecorations();
    pfm::UseClassicLook();
    Application->SetTitle("Pentix");
    Application->SetIcon(QIcon(QString::fromLatin1(ResourcePaths::Icon)));
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
