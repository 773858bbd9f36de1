// The program entry: the title, the main window, the message loop.
#include <QApplication>

#include "ClassicStyle.h"
#include "Forms.h"
#include "Nrg1.h"
#include "ResourcePaths.h"

int main(int argc, char** argv) {
    pfm::PrepareScaling();
    QApplication app(argc, argv);
    pfm::UseClassicLook();
    Application->SetTitle("Pentix");
    Application->SetIcon(QIcon(QString::fromLatin1(ResourcePaths::Icon)));
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
