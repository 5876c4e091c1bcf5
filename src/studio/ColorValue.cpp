/*
 * Packs red, green and blue into the low three bytes, red lowest, and back; pure blue packs to
 * 0xFF0000.
 */
#include "ColorValue.h"

namespace gavelry {

qint32 colorValue(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return qint32(quint32(rgb.red()) | quint32(rgb.green()) << 8 | quint32(rgb.blue()) << 16);
}

QColor colorFromValue(qint32 value)
{
    const quint32 bits = quint32(value);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

} // namespace gavelry
