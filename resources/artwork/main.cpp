// pentix-artwork: draws the stones, the icon and the four animation strips into resources/.
//
//   pentix-artwork <resources-folder> [--sheet <contact-sheet.png>]
//
// The output is the same bytes on every machine with the same Qt (Samples.h says how), so
// regenerating without a change in the drawing code leaves the committed files as they are; a
// test checks it. The contact sheet shows every frame magnified on two dialog greys, for
// looking at the artwork; it is not a resource.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "Bitmaps.h"
#include "Strips.h"

namespace {

struct Strip {
    const char* file;
    QImage image;
    int frames;
    QRgb key;
};

bool save(QImage image, const QString& path) {
    // A fixed 96 dpi, so that the files do not depend on where they were drawn.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    if (image.save(path)) return true;
    std::fprintf(stderr, "pentix-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

// Every frame at `scale`, the transparent colour replaced by each of two dialog greys.
QImage contactSheet(const QList<Strip>& strips, const QList<QImage>& small, int scale) {
    const QColor faces[2] = {QColor(239, 239, 239), QColor(192, 192, 192)};
    const int gap = 12;
    int width = 0, height = gap;
    for (const Strip& s : strips) {
        width = std::max(width, s.image.width() * scale + s.frames * gap + gap);
        height += 2 * (s.image.height() * scale + gap);
    }
    height += 128 + gap;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 100));
    QPainter p(&sheet);
    int y = gap;
    for (const Strip& s : strips) {
        const int fw = s.image.width() / s.frames, fh = s.image.height();
        for (const QColor& face : faces) {
            QImage shown = s.image.convertToFormat(QImage::Format_RGB32);
            for (int yy = 0; yy < shown.height(); ++yy)
                for (int xx = 0; xx < shown.width(); ++xx)
                    if ((shown.pixel(xx, yy) | 0xff000000) == (s.key | 0xff000000))
                        shown.setPixel(xx, yy, face.rgb());
            for (int f = 0; f < s.frames; ++f)
                p.drawImage(QRect(gap + f * (fw * scale + gap), y, fw * scale, fh * scale),
                            shown.copy(f * fw, 0, fw, fh));
            y += fh * scale + gap;
        }
    }
    int x = gap;
    for (const QImage& img : small) {
        const int k = std::max(1, 128 / img.width());
        p.fillRect(QRect(x, y, img.width() * k, img.height() * k), faces[0]);
        p.drawImage(QRect(x, y, img.width() * k, img.height() * k), img);
        x += img.width() * k + gap;
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // painting on images needs no window system
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--sheet")) {
        std::fprintf(stderr, "usage: pentix-artwork <resources-folder> [--sheet <png>]\n");
        return 2;
    }
    const QDir out(args[1]);
    bool ok = true;
    ok &= artwork::writeXpm(artwork::computerStone(), out.filePath("stone_computer.xpm"),
                            "stone_computer", ".#");
    ok &= artwork::writeXpm(artwork::personStone(), out.filePath("stone_person.xpm"),
                            "stone_person", ".#o");
    const QImage icon = artwork::icon32();
    ok &= artwork::writeXpm(icon, out.filePath("pentix.xpm"), "pentix", " .#+@ox*=-:;%&$X");
    ok &= save(icon, out.filePath("pentix-32.png"));
    const QImage icon128 = artwork::iconScaled(128);
    ok &= save(icon128, out.filePath("pentix-128.png"));

    const QList<Strip> strips = {
        {"anim_head.png", artwork::headStrip(), 3, artwork::kWhite},
        {"anim_mouse.png", artwork::mouseStrip(), 2, artwork::kYellow},
        {"anim_loss.png", artwork::lossStrip(), 6, artwork::kWhite},
        {"anim_win.png", artwork::winStrip(), 5, artwork::kWhite},
    };
    for (const Strip& s : strips) ok &= save(s.image, out.filePath(s.file));

    if (args.size() == 4)
        ok &=
            save(contactSheet(strips,
                              {artwork::computerStone(), artwork::personStone(), icon, icon128}, 3),
                 args[3]);
    return ok ? 0 : 1;
}
