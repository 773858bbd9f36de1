// One start-up to measure, then exit: `startup_probe empty|main|theme-icons|stock-glyphs`.
// empty: an empty Qt window. main: the program's start (classic look, main window shown).
// theme-icons / stock-glyphs: an empty window plus the four button pictures, looked up through
// the style's icon theme as before, or drawn from our own pictures.
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QWidget>
#include <cstring>

#include "ClassicStyle.h"
#include "Forms.h"
#include "Nrg1.h"
#include "Startup.h"
#include "StockGlyphs.h"

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const bool program = std::strcmp(mode, "main") == 0;
    if (program) pfm::PrepareScaling();
    QApplication app(argc, argv);
    if (program) {
        pfm::UseClassicLook();
        Application->SetTitle("Pentix");
        Application->CreateForm(Form1);
        Form1->Show();
        QApplication::processEvents();
        return 0;
    }
    QWidget window;
    window.resize(581, 387);
    qint64 sum = 0;
    if (std::strcmp(mode, "theme-icons") == 0) {
        for (QStyle::StandardPixmap p : {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton,
                                         QStyle::SP_DialogCloseButton, QStyle::SP_BrowserReload})
            sum += QApplication::style()->standardIcon(p).pixmap(16, 16).cacheKey();
    } else if (std::strcmp(mode, "stock-glyphs") == 0) {
        for (TStockGlyph g : {sgOK, sgCancel, sgClose, sgRetry})
            sum += StockGlyphIcon(g).pixmap(16, 16).cacheKey();
    } else if (std::strcmp(mode, "empty") != 0) {
        return 2;
    }
    window.show();
    QApplication::processEvents();
    return sum == -1 ? 1 : 0;
}
