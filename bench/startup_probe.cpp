// One start-up to measure: `startup_probe MODE FD`. At its first frame (the first paint of its
// window, whose backing store is flushed once that paint returns) the probe writes one byte to
// file descriptor FD, then runs on until the bench ends it.
// main: the program's start, as its entry makes it (classic look, main window shown).
// text: the least a Qt window with text loads: a main window with a menu bar, a label and a
// push button. empty: an empty Qt window.
// theme-icons / stock-glyphs: an empty window plus the four button pictures, looked up through
// the style's icon theme as before, or drawn from our own pictures.
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/Nrg1.h"
#include "gdi/StockGlyphs.h"
#include "look/ClassicStyle.h"
#include "look/Startup.h"
#include "resources/ResourcePaths.h"
#include "widgets/Forms.h"

namespace {

// Tells the bench of the first paint once it has returned, and so once its frame is flushed.
class FirstFrame : public QObject {
  public:
    explicit FirstFrame(int fd) : fd_(fd) { qApp->installEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint || told_) return false;
        told_ = true;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                if (fd_ >= 0 && write(fd_, "f", 1) != 1) std::_Exit(3);
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    int fd_;
    bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const int fd = argc > 2 ? std::atoi(argv[2]) : -1;
    int qtArgc = 1;
    if (std::strcmp(mode, "main") == 0) {
        pfm::PrepareScaling();
        QApplication app(qtArgc, argv);
        pfm::PrepareDecorations();
        pfm::UseClassicLook();
        Application->SetTitle("Pentix");
        Application->SetIcon(QIcon(QString::fromLatin1(ResourcePaths::Icon)));
        const FirstFrame frame(fd);
        Application->CreateForm(Form1);
        Application->Run();
        return 0;
    }
    QApplication app(qtArgc, argv);
    const FirstFrame frame(fd);
    if (std::strcmp(mode, "text") == 0) {
        QMainWindow window;
        window.setWindowTitle("Pentix");
        window.menuBar()->addMenu("&Game")->addAction("&New");
        auto* central = new QWidget;
        auto* label = new QLabel("Pentix", central);
        label->move(8, 8);
        auto* button = new QPushButton("New game", central);
        button->setGeometry(400, 280, 169, 33);
        window.setCentralWidget(central);
        window.resize(581, 388);
        window.show();
        return app.exec();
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
    return sum == -1 ? 1 : app.exec();
}
