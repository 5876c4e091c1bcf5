/*
 * Applies face, size, boldness and colour to the label's own font and palette, and records face,
 * size and colour exactly as given, so the getters read back the set values rather than what Qt
 * resolved. Face and size are checked first, so a refused value is raised before the font is
 * touched.
 */
#include "FontSample.h"
#include "core/errors/RuntimeError.h"
#include "studio/ColorValue.h"

namespace gavelry {

namespace {

constexpr double LargestPointSize = 2048;

} // namespace

FontSample::FontSample(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    m_face = font().family();
    m_pointSize = font().pointSizeF();
}

void FontSample::setFace(const QString &family)
{
    if (family.isEmpty())
        gavelry::raise(ErrorCode::InvalidPropertyValue);
    QFont f = font();
    f.setFamilies({family});
    setFont(f);
    m_face = family;
}

void FontSample::setPointSize(double pointSize)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(pointSize > 0 && pointSize <= LargestPointSize))
        gavelry::raise(ErrorCode::InvalidPropertyValue);
    QFont f = font();
    f.setPointSizeF(pointSize);
    setFont(f);
    m_pointSize = pointSize;
}

void FontSample::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void FontSample::setTextColor(qint32 color)
{
    QPalette p = palette();
    p.setColor(foregroundRole(), colorFromValue(color));
    setPalette(p);
    m_textColor = color;
}

} // namespace gavelry
