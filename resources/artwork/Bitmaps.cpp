/*
 * Draws the two stones and the program icon in code and writes images out as XPM source text. The
 * stones and the 32-pixel icon are set pixel by pixel from tables. iconScaled repeats the icon's
 * layout with vector strokes on an enlarged canvas, which reduceSamples turns into the final
 * picture. writeXpm takes a finished image, gives each colour one character and reports whether
 * the file was written.
 */
#include "Bitmaps.h"

#include <QFile>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstring>

#include "Samples.h"

namespace artwork {

namespace {

constexpr QRgb kSilver = 0xffc0c0c0;

// Columns covered by the disc, first and last, for each of the 18 rows.
constexpr int kDisc[18][2] = {{6, 11}, {4, 13}, {2, 15}, {2, 15}, {1, 16}, {1, 16},
                              {0, 17}, {0, 17}, {0, 17}, {0, 17}, {0, 17}, {0, 17},
                              {1, 16}, {1, 16}, {2, 15}, {2, 15}, {4, 13}, {6, 11}};

// A bent streak in the upper left of the stone; all its pixels lie inside the disc's rows in
// kDisc.
bool inHighlight(int x, int y) {
    return (y == 3 && x >= 4 && x <= 9) || ((y == 4 || y == 5) && x >= 3 && x <= 5) ||
           ((y == 6 || y == 7) && x == 3);
}

// Pixels outside the disc stay silver. Row 0 covers columns 6 to 11, both included, so it has six
// disc pixels.
QImage stone(QRgb disc, QRgb highlight) {
    QImage img(18, 18, QImage::Format_RGB32);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            QRgb c = kSilver;
            if (x >= kDisc[y][0] && x <= kDisc[y][1]) c = inHighlight(x, y) ? highlight : disc;
            img.setPixel(x, y, c);
        }
    return img;
}

}  // namespace

QImage computerStone() {
    // The highlight is the silver of the corners, so this stone has only two colours.
    return stone(0xff000000, kSilver);
}
QImage personStone() {
    return stone(qRgb(0, 128, 128), qRgb(0, 255, 255));
}

namespace {

constexpr QRgb kIconBack = kSilver;
constexpr QRgb kIconGrid = 0xff000000;
constexpr QRgb kRing = qRgb(16, 48, 176);
constexpr QRgb kRingLight = qRgb(110, 150, 255);
constexpr QRgb kCross = qRgb(190, 16, 16);
constexpr QRgb kCrossLight = qRgb(255, 120, 110);

// Grid lines at 0, 10, 21 and 31 leave squares of 9, 10 and 9 pixels.
constexpr int kLines[4] = {0, 10, 21, 31};

// Hand-placed so that the small icon stays crisp: '#' is the mark's colour, '+' the mark half
// blended into the silver, 'o' a lit edge.
constexpr const char* kRingPixels[8] = {
    ".+o###+.",  //
    "+o#++##+",  //
    "#o+..+##",  //
    "##....##",  //
    "##....##",  //
    "##+..+##",  //
    "+##++##+",  //
    ".+####+.",  //
};
constexpr const char* kCrossPixels[7] = {
    "#+...+#",  //
    "##+.+##",  //
    "+##+##+",  //
    ".+###+.",  //
    "+##+##+",  //
    "##+.+##",  //
    "#+...+#",  //
};

// Averages each channel in whole numbers: kCross over silver gives (191, 104, 104).
QRgb half(QRgb a, QRgb b) {
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

}  // namespace

// The marks come last, over background and grid; their '.' cells leave what is beneath untouched.
QImage icon32() {
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(kIconBack);
    for (int l : kLines)
        for (int i = 0; i < 32; ++i) {
            img.setPixel(l, i, kIconGrid);
            img.setPixel(i, l, kIconGrid);
        }
    // n counts the rows, while each row ends at its string's terminating zero. Any character other
    // than '.', '#' and 'o' is drawn half blended.
    auto stamp = [&](const char* const* rows, int n, int left, int top, QRgb main, QRgb lit) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; rows[y][x]; ++x) {
                const char c = rows[y][x];
                if (c != '.')
                    img.setPixel(left + x, top + y,
                                 c == '#'   ? main
                                 : c == 'o' ? lit
                                            : half(main, kIconBack));
            }
    };
    // The middle square spans pixels 11 to 20, so the 8-pixel ring at 12 has one free pixel on
    // each side. The 7-pixel crosses at 23 sit likewise in the right-hand squares, 22 to 30.
    stamp(kRingPixels, 8, 12, 12, kRing, kRingLight);
    stamp(kCrossPixels, 7, 23, 2, kCross, kCrossLight);
    stamp(kCrossPixels, 7, 23, 23, kCross, kCrossLight);
    return img;
}

QImage iconScaled(int size) {
    QImage samples = sampleCanvas(QSize(size, size));
    QPainter p(&samples);
    // From here one unit is one pixel of the 32-pixel icon; at size 64 it spans 2 * kSamples
    // samples.
    p.scale(kSamples * size / 32.0, kSamples * size / 32.0);
    // Same layout as the 32-pixel icon, in its pixel units: a pixel x covers [x, x + 1).
    p.fillRect(QRectF(0, 0, 32, 32), QColor(kIconBack));
    for (int l : kLines) {
        p.fillRect(QRectF(l, 0, 1, 32), QColor(kIconGrid));
        p.fillRect(QRectF(0, l, 32, 1), QColor(kIconGrid));
    }
    auto ring = [&](QRgb colour, QPointF centre, qreal radius, qreal width) {
        p.setPen(QPen(QColor(colour), width));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radius, radius);
    };
    // The ring's pixels 12 to 19 cover [12, 20), hence the centre 16. The stroke reaches from
    // radius 2.15 to 4.45.
    ring(kRing, {16, 16}, 3.3, 2.3);
    p.setPen(QPen(QColor(kRingLight), 0.8, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // lights 105 to 165 degrees, the upper left.
    p.drawArc(QRectF(16 - 3.6, 16 - 3.6, 7.2, 7.2), 105 * 16, 60 * 16);
    auto cross = [&](QPointF c) {
        const qreal r = 2.9;
        p.setPen(QPen(QColor(kCross), 2.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        // Thin light strokes along the left edges of the two upper arms, drawn after the red ones
        // so that they stay visible.
        p.setPen(QPen(QColor(kCrossLight), 0.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-r - 0.3, -r + 0.3), c + QPointF(-0.9, -0.3));
        p.drawLine(c + QPointF(0.3, -0.9), c + QPointF(r - 0.3, -r - 0.3));
    };
    // The small icon's cross covers [23, 30) across and [2, 9) down, whose middle is (26.5, 5.5).
    cross({26.5, 5.5});
    cross({26.5, 26.5});
    // Painting must be finished before the canvas is read.
    p.end();
    return reduceSamples(samples);
}

// Colours are numbered in order of first appearance, and colour i is written as chars[i]. The
// characters must therefore differ from each other and be able to stand unescaped in a C string.
bool writeXpm(const QImage& image, const QString& path, const char* name, const char* chars) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) | 0xff000000;
            if (!colours.contains(c)) colours.push_back(c);
        }
    // Checked before the file is opened, so a failure here leaves an existing file as it was.
    if (colours.size() > qsizetype(std::strlen(chars))) {
        std::fprintf(stderr, "pentix-artwork: %s has more colours than characters\n", name);
        return false;
    }
    QByteArray text = "/* XPM */\nstatic const char* const ";
    text += name;
    text += "[] = {\n";
    // The XPM header: width, height, number of colours, characters per pixel.
    text += QStringLiteral("\"%1 %2 %3 1\",\n")
                .arg(img.width())
                .arg(img.height())
                .arg(colours.size())
                .toLatin1();
    for (int i = 0; i < colours.size(); ++i) {
        // Padded to six digits: teal is 008080, not 8080.
        const QString hex = QStringLiteral("%1").arg(colours[i] & 0xffffff, 6, 16, QChar('0'));
        text += '"';
        text += chars[i];
        text += " c #" + hex.toUpper().toLatin1() + "\",\n";
    }
    for (int y = 0; y < img.height(); ++y) {
        text += '"';
        for (int x = 0; x < img.width(); ++x)
            text += chars[colours.indexOf(img.pixel(x, y) | 0xff000000)];
        // Every row but the last is followed by a comma.
        text += y + 1 < img.height() ? "\",\n" : "\"\n";
    }
    text += "};\n";
    QFile f(path);
    // A write that takes fewer bytes than the text holds counts as failure, like a failed open.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

}  // namespace artwork
