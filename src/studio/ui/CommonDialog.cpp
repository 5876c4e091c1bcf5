#include "CommonDialog.h"
#include <QFileInfo>
#include <QWidget>

namespace gavelry {

CommonDialog::CommonDialog(const QString &name, QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName(name);
}

qint32 CommonDialog::showColor()
{
    m_color = Platform::instance().chooseColor(m_color, m_owner);
    return m_color;
}

FontChoice CommonDialog::showFont()
{
    m_font = Platform::instance().chooseFont(m_font, m_owner);
    return m_font;
}

QString CommonDialog::showOpen()
{
    m_fileName = Platform::instance().chooseOpenFile(m_fileName, m_owner);
    return m_fileName;
}

QString CommonDialog::fileTitle() const
{
    // A path may come written with backslashes; either way the name is
    // what follows the last separator.
    return QFileInfo(QString(m_fileName).replace(u'\\', u'/')).fileName();
}

} // namespace gavelry
