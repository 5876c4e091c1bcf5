#include "TextWidthCache.h"

namespace gavelry {

namespace {

constexpr QChar Ellipsis(0x2026);

} // namespace

void TextWidthCache::useFont(const QFont &font)
{
    if (m_measured && font == m_font)
        return;
    m_font = font;
    m_metrics = QFontMetrics(font);
    m_latin1.fill(0);
    m_others.clear();
    m_measured = true;
}

int TextWidthCache::advance(QChar c)
{
    const char16_t code = c.unicode();
    if (code < m_latin1.size()) {
        int &known = m_latin1[code];
        // Stored plus one, so that a zero-width character is measured once.
        if (known == 0)
            known = m_metrics.horizontalAdvance(c) + 1;
        return known - 1;
    }
    auto it = m_others.constFind(code);
    if (it == m_others.constEnd())
        it = m_others.insert(code, m_metrics.horizontalAdvance(c));
    return *it;
}

int TextWidthCache::width(const QString &text, const QFont &font)
{
    useFont(font);
    int sum = 0;
    for (const QChar c : text)
        sum += advance(c);
    return sum;
}

std::optional<QString> TextWidthCache::elided(const QString &text, const QFont &font, int width)
{
    useFont(font);
    // What kerning may add to a measured line.
    const int slack = m_metrics.averageCharWidth();
    const int ellipsis = advance(Ellipsis);
    int sum = 0;
    qsizetype cut = -1; // the first character that leaves no room for the ellipsis
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate() || c.isMark())
            return std::nullopt;
        sum += advance(c);
        if (cut < 0 && sum + slack + ellipsis > width)
            cut = i;
        if (sum + slack > width)
            return width >= ellipsis ? text.left(cut) + Ellipsis : QString();
    }
    return text;
}

} // namespace gavelry
