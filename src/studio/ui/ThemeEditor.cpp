#include "ThemeEditor.h"

#include <QPointer>

namespace gavelry {

namespace {

QPointer<ThemeEditor> &instance()
{
    static QPointer<ThemeEditor> editor;
    return editor;
}

} // namespace

ThemeEditor::ThemeEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddTheme"));
    setWindowTitle(QStringLiteral("Themes"));
    setAttribute(Qt::WA_DeleteOnClose);
}

ThemeEditor *ThemeEditor::openInstance()
{
    return instance();
}

ThemeEditor *ThemeEditor::showModeless(QWidget *owner)
{
    if (!instance())
        instance() = new ThemeEditor(owner);
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

void ThemeEditor::showModal(QWidget *owner)
{
    if (instance()) {
        showModeless(owner);
        return;
    }
    instance() = new ThemeEditor(owner);
    instance()->exec();
}

} // namespace gavelry
