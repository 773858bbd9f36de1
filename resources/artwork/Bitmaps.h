#pragma once

#include <QImage>
#include <QString>

namespace artwork {

// The two 18 × 18 stones: a disc on silver corners with a highlight arc in the upper left.
QImage computerStone();
QImage personStone();

// The program icon, hand-placed pixels: a black three-by-three grid on silver, a ring in the
// centre square, crosses in the upper-right and lower-right squares. At most 16 colours.
QImage icon32();

// The same design drawn smoothly at any size, for the icon theme.
QImage iconScaled(int size);

// Writes `image` as an XPM named `name`. Colours get the characters of `chars` in the order in
// which they first appear (row by row), so small pictures stay readable as text.
bool writeXpm(const QImage& image, const QString& path, const char* name, const char* chars);

}  // namespace artwork
