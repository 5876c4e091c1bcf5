#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class QPrinter;

namespace gavelry {

enum class MsgIcon { None, Critical, Exclamation, Information };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

// What a font dialog shows and gives back.
struct FontChoice
{
    QString family;
    bool bold = false;
    double pointSize = 0;
};

// What a save dialog says it saves: its title and the files it lists.
struct SaveFileKind
{
    QString title;
    QString filter;
};
// A report's export.
SaveFileKind pdfFile();

// Everything that would open something outside a test's control: message
// boxes, the shell's "Open", the help viewer, the beep, the busy pointer and
// every modal choice (colour, font, open and save file, folder, printer).
// The windowed program installs the Qt implementation at start-up; tests
// install a scripted one that records what was asked and answers from a
// queue.
class Platform
{
public:
    virtual ~Platform() = default;

    // `details` (when not empty) is shown on demand, under a "Show Details..."
    // button: long engine output that would make the box taller than the
    // screen.
    virtual MsgAnswer messageBox(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                                 QObject *owner, const QString &details) = 0;
    // Asks the desktop to open a file or an address with its associated
    // program. The result is deliberately not examined by callers.
    virtual void shellOpen(const QString &target, QObject *owner) = 0;
    // Shows the contents page of a help file; throws a RuntimeError when
    // the viewer cannot show it.
    virtual void showHelpContents(const QString &helpFile, QObject *owner) = 0;
    virtual void beep() = 0;
    virtual void setBusyPointer(bool busy) = 0;

    // The common dialogs. Each opens on the value it was left with and gives
    // back the value it closes with: the chosen one, or the one it opened
    // on when the user cancels. Colours are colour values (0x00BBGGRR).
    virtual qint32 chooseColor(qint32 initial, QObject *owner) = 0;
    virtual FontChoice chooseFont(const FontChoice &initial, QObject *owner) = 0;
    // A full file path; any file, no filter.
    virtual QString chooseOpenFile(const QString &initialPath, QObject *owner) = 0;
    // A folder to write into; empty when the user cancels.
    virtual QString chooseFolder(const QString &initialPath, QObject *owner) = 0;
    // A full path to write a file of `kind` to (a PDF unless said), opened
    // on the suggested one; empty when the user cancels, so nothing is
    // written where he did not agree to.
    virtual QString chooseSaveFile(const QString &suggestedPath, QObject *owner,
                                   const SaveFileKind &kind = pdfFile()) = 0;
    // Lets the user pick the printer and its set-up; false when he cancels.
    virtual bool setUpPrinter(QPrinter &printer, QObject *owner) = 0;
    // Starts a program (a full path) with its arguments, without a shell,
    // and does not wait for it. True when it was started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;

    static Platform &instance();
    // Installs a new implementation and returns the previous one.
    static std::unique_ptr<Platform> install(std::unique_ptr<Platform> platform);
};

// The application title every untitled message box carries.
QString appTitle();

// Shows a message box with the application title (or the given one), and
// the details, if any, behind its "Show Details..." button.
MsgAnswer showMessage(const QString &text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                      QObject *owner = nullptr, const QString &title = QString(), const QString &details = QString());

} // namespace gavelry
