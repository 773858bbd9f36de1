/*
 * Turns antialiased drawings into paletted pictures in which one exact colour, the key, stands for
 * transparency. Drawings first go through flatten, which decides for every pixel whether it is
 * background or figure, then through toIndexed8, which builds the colour table and maps pixels to
 * it. Both rely on avoid to keep figure colours off the key, so the order matters: once flattened,
 * equality with the key is the sole mark of background.
 */
#include "Indexed.h"

#include <QHash>
#include <QPoint>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace artwork {

// Alpha is ignored in the comparison and the result is opaque. With key (255, 255, 0), that same
// colour becomes (255, 255, 1): blue lies 128 from the middle, the others 127. White as its own
// key becomes (254, 255, 255), since a tie keeps the earliest channel.
QRgb avoid(QRgb c, QRgb key) {
    if ((c & 0xffffff) != (key & 0xffffff)) return c | 0xff000000;
    // Step the channel farthest from its middle one unit inward: the change is invisible.
    int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
    int far = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(rgb[i] - 128) > std::abs(rgb[far] - 128)) far = i;
    rgb[far] += rgb[far] >= 128 ? -1 : 1;
    return qRgb(rgb[0], rgb[1], rgb[2]);
}

QImage flatten(const QImage& drawing, QRgb key, QRgb matte, int minAlpha, int minPocket) {
    // mix multiplies by alpha itself, so it needs straight, not premultiplied, channels.
    const QImage src = drawing.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    QImage out(src.size(), QImage::Format_RGB32);
    // Holds the composited colour of every pixel, even those that become key in `out`, so a pocket
    // can be filled later without blending again.
    QImage blended(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        QRgb* b = reinterpret_cast<QRgb*>(blended.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(in[x]);
            // Adding 127 rounds to nearest: black at alpha 128 over a matte of 212 gives (0 +
            // 26924 + 127) / 255 = 106.
            auto mix = [a](int f, int m) { return (f * a + m * (255 - a) + 127) / 255; };
            b[x] = avoid(qRgb(mix(qRed(in[x]), qRed(matte)), mix(qGreen(in[x]), qGreen(matte)),
                              mix(qBlue(in[x]), qBlue(matte))),
                         key);
            o[x] = a < minAlpha ? key | 0xff000000 : b[x];
        }
    }
    // Background closed in by the figure in pockets smaller than minPocket pixels (a crack
    // between an arm and the body) is filled in, so that holes in a figure never show.
    std::vector<char> seen(size_t(w) * h, 0);
    auto isKey = [&](int x, int y) { return (out.pixel(x, y) | 0xff000000) == (key | 0xff000000); };
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            // Each unvisited key pixel starts a flood fill over its four neighbours. Diagonal
            // contact does not join regions, so a pocket sealed only at a corner still counts as
            // closed.
            if (seen[size_t(y0) * w + x0] || !isKey(x0, y0)) continue;
            std::vector<QPoint> region{{x0, y0}};
            seen[size_t(y0) * w + x0] = 1;
            bool edge = false;
            // The vector is also the queue and grows during the loop, hence the index and the copy
            // of the point: push_back may move the elements.
            for (size_t i = 0; i < region.size(); ++i) {
                const QPoint p = region[i];
                edge |= p.x() == 0 || p.y() == 0 || p.x() == w - 1 || p.y() == h - 1;
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
                    char& s = seen[size_t(q.y()) * w + q.x()];
                    // Marking on insertion, not on visit, keeps a pixel from being queued twice.
                    if (!s && isKey(q.x(), q.y())) s = 1, region.push_back(q);
                }
            }
            // A region touching the border is open background and stays key however small it is.
            if (!edge && int(region.size()) < minPocket)
                for (QPoint p : region) out.setPixel(p, blended.pixel(p));
        }
    return out;
}

namespace {

// A distinct colour and the number of pixels that have it.
struct Entry {
    QRgb colour;
    int count;
};

int channel(QRgb c, int axis) {
    return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// Median cut over a colour histogram: split the box with the widest channel range (weighted by
// how many pixels it holds) at its weighted median until `target` boxes exist.
std::vector<QRgb> medianCut(std::vector<Entry> colours, int target) {
    struct Box {
        size_t begin, end;
    };
    // Boxes are half-open ranges that together cover `colours` without overlap. Sorting inside one
    // box therefore leaves the others intact.
    std::vector<Box> boxes{{0, colours.size()}};
    // Returns the widest channel range in the box and stores that channel in `axis`.
    auto spread = [&](const Box& b, int& axis) {
        int best = -1;
        for (int a = 0; a < 3; ++a) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, channel(colours[i].colour, a));
                hi = std::max(hi, channel(colours[i].colour, a));
            }
            if (hi - lo > best) best = hi - lo, axis = a;
        }
        return best;
    };
    while (static_cast<int>(boxes.size()) < target) {
        int pick = -1, pickAxis = 0;
        double pickScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) continue;
            int axis = 0;
            const int s = spread(boxes[i], axis);
            long pixels = 0;
            for (size_t k = boxes[i].begin; k < boxes[i].end; ++k) pixels += colours[k].count;
            // The square root damps the pixel count: a range of 10 over 400 pixels scores 200, a
            // range of 50 over 9 pixels scores 150.
            const double score = double(s) * std::sqrt(double(pixels));
            if (s > 0 && score > pickScore) pickScore = score, pick = int(i), pickAxis = axis;
        }
        // No box can be split further, so fewer than `target` colours result.
        if (pick < 0) break;
        Box b = boxes[pick];
        std::sort(colours.begin() + std::ptrdiff_t(b.begin),
                  colours.begin() + std::ptrdiff_t(b.end),
                  [pickAxis](const Entry& l, const Entry& r) {
                      return channel(l.colour, pickAxis) < channel(r.colour, pickAxis);
                  });
        long total = 0;
        for (size_t k = b.begin; k < b.end; ++k) total += colours[k].count;
        long run = 0;
        size_t cut = b.begin + 1;
        // Stopping before the last entry leaves both halves non-empty. Counts 5, 1, 1 are cut
        // after the first; counts 1, 1, 5 before the last.
        for (size_t k = b.begin; k < b.end - 1; ++k) {
            run += colours[k].count;
            cut = k + 1;
            if (run * 2 >= total) break;
        }
        boxes[pick] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    std::vector<QRgb> result;
    for (const Box& b : boxes) {
        // Each box yields the mean of its colours weighted by pixel count; the division is sound
        // because no split leaves a box empty.
        double r = 0, g = 0, bl = 0, n = 0;
        for (size_t k = b.begin; k < b.end; ++k) {
            const double w = colours[k].count;
            r += qRed(colours[k].colour) * w;
            g += qGreen(colours[k].colour) * w;
            bl += qBlue(colours[k].colour) * w;
            n += w;
        }
        result.push_back(
            qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(bl / n))));
    }
    return result;
}

// Squared RGB distance, searching from index `from`; on a tie the lowest index wins.
int nearest(const QList<QRgb>& table, QRgb c, int from) {
    int best = from;
    long bestD = -1;
    for (int i = from; i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(c), dg = qGreen(table[i]) - qGreen(c),
                   db = qBlue(table[i]) - qBlue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) bestD = d, best = i;
    }
    return best;
}

}  // namespace

QImage toIndexed8(const QImage& flat, QRgb key, int maxColours) {
    const QImage src = flat.convertToFormat(QImage::Format_RGB32);
    key |= 0xff000000;
    QHash<QRgb, int> histogram;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((in[x] | 0xff000000) != key) ++histogram[in[x] | 0xff000000];
    }
    std::vector<Entry> colours;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        colours.push_back({it.key(), it.value()});
    // QHash iteration order can change from run to run; sorting gives the palette a fixed starting
    // order.
    std::sort(colours.begin(), colours.end(),
              [](const Entry& l, const Entry& r) { return l.colour < r.colour; });

    QList<QRgb> table{key};
    std::vector<QRgb> reduced;
    // The key takes one entry, so with 256 allowed, 255 figure colours are kept as they are, while
    // 256 are reduced to 255.
    if (static_cast<int>(colours.size()) < maxColours) {
        for (const Entry& e : colours) reduced.push_back(e.colour);
    } else {
        reduced = medianCut(colours, maxColours - 1);
    }
    for (QRgb c : reduced) {
        // An average may land on the key even though no source pixel did. Averages may also
        // coincide after rounding or this step, so duplicates are dropped and the table can end up
        // shorter.
        c = avoid(c, key);
        if (!table.contains(c)) table.push_back(c);
    }

    // Every figure pixel takes its nearest entry other than the key, by our own rule rather than
    // Qt's conversion, so that the mapping is fixed here.
    QImage out(src.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    // Remembers the entry found for each colour, so the table is searched once per distinct
    // colour.
    QHash<QRgb, uchar> entryOf;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = in[x] | 0xff000000;
            if (c == key) {
                o[x] = 0;
                continue;
            }
            auto it = entryOf.constFind(c);
            // Starting at 1 keeps figure pixels off the transparent entry, even when the key is
            // the closest colour.
            if (it == entryOf.cend()) it = entryOf.insert(c, uchar(nearest(table, c, 1)));
            o[x] = *it;
        }
    }
    return out;
}

}  // namespace artwork
