#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <array>
#include <optional>

namespace gavelry {

// A line's width as the sum of its characters' advances, each measured
// once per font. Shaping a cell's text costs tens of thousands of
// instructions, and a list's start measures and paints a few hundred cells.
// Kerning makes the sum differ from the shaped width by a pixel or so, for
// which `elided` leaves room.
class TextWidthCache
{
public:
    int width(const QString &text, const QFont &font);

    // The text as it fits `width` pixels: whole, or cut with an ellipsis.
    // Nothing for text whose characters cannot be measured one at a time
    // (surrogate pairs, combining marks): that is for the shaper.
    std::optional<QString> elided(const QString &text, const QFont &font, int width);

private:
    void useFont(const QFont &font);
    int advance(QChar c);

    QFont m_font;
    QFontMetrics m_metrics{QFont()};
    bool m_measured = false;
    std::array<int, 256> m_latin1{}; // 0: not measured yet
    QHash<char16_t, int> m_others;
};

} // namespace gavelry
