#include "ColorButton.h"
#include "studio/ColorValue.h"

namespace gavelry {

namespace {

// Dark faces get a light caption so that it stays readable.
QColor captionColor(const QColor &face)
{
    return face.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

ColorButton::ColorButton(const QString &caption, qint32 faceColor, QWidget *parent)
    : QPushButton(caption, parent)
{
    setFaceColor(faceColor);
}

void ColorButton::setFaceColor(qint32 color)
{
    m_faceColor = color;
    // The listing page ignores the top byte, and so does the face: the
    // button shows the colour the page will have.
    const QColor face = colorFromValue(color);
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid gray; "
                                 "padding: 3px 12px; }")
                      .arg(face.name(), captionColor(face).name()));
}

} // namespace gavelry
