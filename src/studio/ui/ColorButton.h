#pragma once

#include <QPushButton>

namespace gavelry {

// A button whose face shows a colour value (0x00BBGGRR). The value is kept
// as it was set, so what is read back is what was stored, whatever the
// style paints.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    ColorButton(const QString &caption, qint32 faceColor, QWidget *parent = nullptr);

    qint32 faceColor() const { return m_faceColor; }
    void setFaceColor(qint32 color);

private:
    qint32 m_faceColor = 0;
};

} // namespace gavelry
