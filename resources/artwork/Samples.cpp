/*
 * Provides an enlarged transparent canvas and shrinks the finished drawing back with integer
 * averaging. Coverage goes into alpha alone, while colour is averaged over drawn samples only, so
 * empty samples do not darken an edge.
 */
#include "Samples.h"

#include <stdexcept>

namespace artwork {

QImage sampleCanvas(QSize size) {
    QImage canvas(size * kSamples, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and reduceSamples reads alpha 0 as undrawn.
    canvas.fill(0);
    return canvas;
}

QImage reduceSamples(const QImage& samples) {
    if (samples.format() != QImage::Format_ARGB32_Premultiplied || samples.width() % kSamples ||
        samples.height() % kSamples)
        throw std::logic_error("samples are not a canvas from sampleCanvas");
    const int w = samples.width() / kSamples, h = samples.height() / kSamples;
    constexpr int block = kSamples * kSamples;
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int drawn = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                const QRgb* in =
                    reinterpret_cast<const QRgb*>(samples.constScanLine(y * kSamples + sy)) +
                    x * kSamples;
                for (int sx = 0; sx < kSamples; ++sx) {
                    const int a = qAlpha(in[sx]);
                    if (a == 0) continue;
                    if (a != 255) throw std::logic_error("a translucent sample was drawn");
                    // At alpha 255 premultiplied channels equal the plain colour, so they can be
                    // summed directly.
                    ++drawn, r += qRed(in[sx]), g += qGreen(in[sx]), b += qBlue(in[sx]);
                }
            }
            // Leaving here also keeps `mean` from dividing by zero.
            if (drawn == 0) {
                o[x] = 0;
                continue;
            }
            auto mean = [drawn](int sum) { return (sum + drawn / 2) / drawn; };
            // Both divisions round to nearest: 16 of 64 samples give alpha (4080 + 32) / 64 = 64.
            o[x] = qRgba(mean(r), mean(g), mean(b), (drawn * 255 + block / 2) / block);
        }
    }
    return out;
}

}  // namespace artwork
