#pragma once

#include <QLabel>

namespace gavelry {

// A sample text shown in a chosen font face, size, boldness and colour.
// It keeps the face name and size as they were set: a face the system
// lacks is drawn in a substitute but still read back under its own name,
// and a fractional size reads back exactly.
class FontSample : public QLabel
{
    Q_OBJECT
public:
    explicit FontSample(const QString &text, QWidget *parent = nullptr);

    QString face() const { return m_face; }
    // Refuses an empty name (380, invalid property value).
    void setFace(const QString &family);

    double pointSize() const { return m_pointSize; }
    // Refuses a size that is not positive or absurdly large (380).
    void setPointSize(double pointSize);

    bool isBold() const { return font().bold(); }
    void setBold(bool bold);

    // A colour value (0x00BBGGRR).
    qint32 textColor() const { return m_textColor; }
    void setTextColor(qint32 color);

private:
    QString m_face;
    double m_pointSize = 0;
    qint32 m_textColor = 0;
};

} // namespace gavelry
