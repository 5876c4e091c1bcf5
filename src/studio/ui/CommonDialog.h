#pragma once

#include "core/platform/Platform.h"

#include <QObject>
#include <QString>

namespace gavelry {

// A colour, font or file-open dialog together with what it remembers
// between showings. It opens on the value it was last closed with and keeps
// the value it closes with: the user's choice, or on Cancel the value it
// opened on. A window keeps one per purpose, so that each opens where the
// user left it.
class CommonDialog : public QObject
{
    Q_OBJECT
public:
    CommonDialog(const QString &name, QWidget *owner);

    qint32 showColor();
    FontChoice showFont();
    // The full path of the chosen file.
    QString showOpen();

    qint32 color() const { return m_color; }
    void setColor(qint32 color) { m_color = color; }

    const FontChoice &font() const { return m_font; }
    void setFont(const FontChoice &font) { m_font = font; }
    void setFontName(const QString &family) { m_font.family = family; }
    void setFontSize(double pointSize) { m_font.pointSize = pointSize; }

    // Empty until a file is chosen, and again after clearFileName().
    QString fileName() const { return m_fileName; }
    // The chosen file's name without its folder.
    QString fileTitle() const;
    void clearFileName() { m_fileName.clear(); }

private:
    QWidget *m_owner;
    qint32 m_color = 0;
    FontChoice m_font;
    QString m_fileName;
};

} // namespace gavelry
