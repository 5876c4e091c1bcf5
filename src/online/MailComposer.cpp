/*
 * Builds the single Letter Generation dialog and hands it out through one guarded pointer shared
 * by the whole process. The dialog deletes itself when closed, which empties that pointer, so the
 * next instance() call builds a fresh window while openInstance() only returns the open one or
 * null.
 */
#include "MailComposer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace gavelry {

namespace {

QPointer<MailComposer> &current()
{
    static QPointer<MailComposer> composer;
    return composer;
}

} // namespace

MailComposer::MailComposer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Letter Generation"));
    setAttribute(Qt::WA_DeleteOnClose);
    toTB = new QLineEdit(this);
    toTB->setObjectName(QStringLiteral("toTB"));
    fromTB = new QLineEdit(this);
    fromTB->setObjectName(QStringLiteral("fromTB"));
    subjectTB = new QLineEdit(this);
    subjectTB->setObjectName(QStringLiteral("subjectTB"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
}

MailComposer *MailComposer::instance(QWidget *owner)
{
    if (!current())
        current() = new MailComposer(owner);
    return current();
}

MailComposer *MailComposer::openInstance()
{
    return current();
}

} // namespace gavelry
