#pragma once

#include <QColor>

namespace gavelry {

// Colours are kept as 0x00BBGGRR values (red in the low byte), in the
// database as their signed decimal text. These turn the colour a dialog
// returns into that value and back, for painting a stored colour.
qint32 colorValue(const QColor &color);
// The top byte is ignored, as the listing page ignores it.
QColor colorFromValue(qint32 value);

} // namespace gavelry
