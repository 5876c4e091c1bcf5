#include "QtPlatform.h"
#include "HelpViewer.h"
#include "core/errors/RuntimeError.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSpacerItem>
#include <QUrl>

namespace gavelry {

namespace {

// Room beside the title for what the title bar draws with it (the window
// icon and the close, minimise and maximise buttons), in lines of the
// title's font.
constexpr int TitleBarLines = 10;

// A message box is only as wide as its text and buttons, and the window
// manager cuts a longer title to fit ("Ga… .1"). The box's layout is given
// a strut as wide as the title in the title bar's font: the box sizes
// itself from its layout when it is shown, so a minimum width on the box
// itself would not last.
void widenForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int width = metrics.horizontalAdvance(box.windowTitle()) + TitleBarLines * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

MsgAnswer QtPlatform::messageBox(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                                 QObject *owner, const QString &details)
{
    QWidget *parent = qobject_cast<QWidget *>(owner);
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    if (!details.isEmpty())
        box.setDetailedText(details);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (buttons == MsgButtons::YesNo)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else
        box.setStandardButtons(QMessageBox::Ok);
    widenForTitle(box);
    const int answer = box.exec();
    if (buttons == MsgButtons::YesNo)
        return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    return MsgAnswer::Ok;
}

void QtPlatform::shellOpen(const QString &target, QObject *)
{
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}

void QtPlatform::showHelpContents(const QString &helpFile, QObject *owner)
{
    HelpViewer::showContents(helpFile, qobject_cast<QWidget *>(owner));
}

void QtPlatform::beep()
{
    QApplication::beep();
}

void QtPlatform::setBusyPointer(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

namespace {

QWidget *dialogParent(QObject *owner)
{
    QWidget *parent = qobject_cast<QWidget *>(owner);
    return parent ? parent : QApplication::activeWindow();
}

// Colour values keep red in the low byte.
QColor fromColorValue(qint32 value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

qint32 toColorValue(const QColor &color)
{
    return qint32(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

qint32 QtPlatform::chooseColor(qint32 initial, QObject *owner)
{
    const QColor chosen = QColorDialog::getColor(fromColorValue(initial), dialogParent(owner));
    return chosen.isValid() ? toColorValue(chosen) : initial;
}

FontChoice QtPlatform::chooseFont(const FontChoice &initial, QObject *owner)
{
    QFont font(initial.family);
    font.setBold(initial.bold);
    if (initial.pointSize > 0)
        font.setPointSizeF(initial.pointSize);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, dialogParent(owner));
    if (!ok)
        return initial;
    return FontChoice{chosen.family(), chosen.bold(), chosen.pointSizeF()};
}

QString QtPlatform::chooseOpenFile(const QString &initialPath, QObject *owner)
{
    const QString chosen = QFileDialog::getOpenFileName(dialogParent(owner), QString(), initialPath);
    return chosen.isEmpty() ? initialPath : QDir::toNativeSeparators(chosen);
}

QString QtPlatform::chooseFolder(const QString &initialPath, QObject *owner)
{
    return QFileDialog::getExistingDirectory(dialogParent(owner), QString(), initialPath);
}

QString QtPlatform::chooseSaveFile(const QString &suggestedPath, QObject *owner, const SaveFileKind &kind)
{
    return QFileDialog::getSaveFileName(dialogParent(owner), kind.title, suggestedPath, kind.filter);
}

bool QtPlatform::setUpPrinter(QPrinter &printer, QObject *owner)
{
    QPrintDialog dialog(&printer, dialogParent(owner));
    return dialog.exec() == QDialog::Accepted;
}

bool QtPlatform::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace gavelry
