#include "AboutWindow.h"
#include "core/platform/Platform.h"
#include "core/ui/SplashWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// One candidate: the name searched for on the PATH, and the arguments it is started with. Every
// entry in the table passes none.
struct SysInfoProgram
{
    const char *name;
    QStringList arguments;
};

// The system-information programs of the desktops the program runs on, the
// most complete first. Each is looked up on the PATH by name.
const SysInfoProgram sysInfoPrograms[] = {
    {"msinfo32", {}},
    {"kinfocenter", {}},
    {"hardinfo2", {}},
    {"hardinfo", {}},
};

// Adds a word-wrapped label with the given object name to the column and returns it, so the caller
// can restyle it, as the title and the warning do.
QLabel *addLabel(QVBoxLayout *layout, const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Gavelry"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildLayout();
}

void AboutWindow::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    QLabel *title = addLabel(layout, QStringLiteral("lblTitle"), appTitle());
    QFont titleFont = title->font();
    // The title grows to 1.6 times the default point size: a 10-point font becomes 16 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    addLabel(layout, QStringLiteral("lblVersion"), versionText());
    addLabel(layout, QStringLiteral("lblDescription"),
             QStringLiteral("The ultimate application to organize your auctions.\n"
                            "Written by the Gavelry developers."));

    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    QLabel *warning = addLabel(layout, QStringLiteral("lblDisclaimer"),
                               QStringLiteral("Warning: this program is protected by copyright law. Unauthorized "
                                              "copying or distribution of this program, or of any part of it, is "
                                              "prohibited."));
    warning->setStyleSheet(QStringLiteral("QLabel { color: red; }"));

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *sysInfo = new QPushButton(QStringLiteral("&System Info..."));
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Not auto-default, so Enter still triggers OK while System Info has the focus.
    sysInfo->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK is also the cancel button: Escape rejects the dialog, which closes it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &AboutWindow::startSysInfo);
}

void AboutWindow::startSysInfo()
{
    // Tried in table order. A name with no match on the PATH gives an empty path and moves on to
    // the next entry.
    for (const SysInfoProgram &candidate : sysInfoPrograms) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(candidate.name));
        if (path.isEmpty())
            continue;
        if (Platform::instance().startProgram(path, candidate.arguments))
            return;
        // A program that was found but failed to start ends the search: later entries are not
        // tried, and the message below is shown, as when nothing was found.
        break;
    }
    showMessage(QStringLiteral("System Information Is Unavailable At This Time"), MsgIcon::None, MsgButtons::Ok,
                this);
}

void AboutWindow::showModal(QWidget *owner)
{
    AboutWindow window(owner);
    window.exec();
}

} // namespace gavelry
