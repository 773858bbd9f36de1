#pragma once

#include <QImage>
#include <QRgb>

namespace artwork {

// Flattens a figure drawn on a transparent canvas onto the strip's transparent colour `key`.
// Pixels the drawing barely touched (alpha below `minAlpha`) become exactly `key`; all others are
// composited over `matte`, a neutral grey close to a dialog's face, so that antialiased edges do
// not leave a pale fringe. Pockets of background that the figure closes in and that are smaller
// than `minPocket` pixels are filled the same way. No flattened figure pixel ever equals `key`.
QImage flatten(const QImage& drawing, QRgb key, QRgb matte, int minAlpha = 72, int minPocket = 40);

// Converts a flattened picture to Format_Indexed8 with at most `colours` colours. Entry 0 of the
// colour table is `key`, and exactly the pixels that were `key` use it: the other colours are
// reduced by a median cut when there are too many, and each pixel takes its nearest other entry.
QImage toIndexed8(const QImage& flat, QRgb key, int colours = 256);

// The colour closest to `c` that is not `key` (c itself when it differs).
QRgb avoid(QRgb c, QRgb key);

}  // namespace artwork
