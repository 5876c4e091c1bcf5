#pragma once

#include <QWidget>

namespace gavelry {

// Window layouts are given in twips (1/1440 inch); px = twips x DPI / 1440.
inline int twipsToPixels(int twips, const QWidget *widget)
{
    return twips * widget->logicalDpiX() / 1440;
}

inline int pixelsToTwips(int pixels, const QWidget *widget)
{
    return pixels * 1440 / widget->logicalDpiX();
}

} // namespace gavelry
