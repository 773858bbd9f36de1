#pragma once

#include <QImage>
#include <QSize>

namespace artwork {

// Smooth edges that come out the same on every machine. Qt's antialiasing blends through code
// chosen for the processor at run time, so its edge pixels may differ in the last bit from one
// machine to the next, and with them the palette of every strip. Instead the pictures are drawn
// aliased on a canvas kSamples times larger, where each sample is either untouched or one exact
// opaque colour, and every kSamples × kSamples block is then averaged in integer arithmetic.
constexpr int kSamples = 8;

// A transparent canvas kSamples times `size` in each direction, for a painter without
// antialiasing that is scaled by kSamples.
QImage sampleCanvas(QSize size);

// Averages each kSamples × kSamples block of `samples` into one pixel of a Format_ARGB32 image:
// alpha is the share of drawn samples, the colour the mean of the drawn samples. Throws
// std::logic_error on a translucent sample, since blending is exactly what varies by machine.
QImage reduceSamples(const QImage& samples);

}  // namespace artwork
