/*
 * Keeps the one current Platform, made on first use as a headless one that logs what it would show
 * and answers at once without blocking. install swaps it and hands back the previous one.
 * showMessage adds the application title.
 */
#include "Platform.h"

#include <QDebug>

namespace gavelry {

namespace {

// Used until the program or a test installs its own: never blocks, tells
// on standard error what it would have shown.
class HeadlessPlatform : public Platform
{
public:
    MsgAnswer messageBox(const QString &text, const QString &title, MsgIcon, MsgButtons buttons, QObject *,
                         const QString &details) override
    {
        qWarning().noquote() << "[message]" << title << "-" << text;
        if (!details.isEmpty())
            qWarning().noquote() << "[details]" << details;
        // A Yes/No question is answered No, so a headless run declines it; any other box answers
        // Ok.
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    void shellOpen(const QString &target, QObject *) override { qWarning().noquote() << "[open]" << target; }
    void showHelpContents(const QString &helpFile, QObject *) override { qWarning().noquote() << "[help]" << helpFile; }
    void beep() override {}
    void setBusyPointer(bool) override {}
    // The choices act as if cancelled. Colour, font and open file give back their starting value.
    // Folder and save file give back empty, so nothing gets written.
    qint32 chooseColor(qint32 initial, QObject *) override { return initial; }
    FontChoice chooseFont(const FontChoice &initial, QObject *) override { return initial; }
    QString chooseOpenFile(const QString &initialPath, QObject *) override { return initialPath; }
    QString chooseFolder(const QString &, QObject *) override { return QString(); }
    QString chooseSaveFile(const QString &, QObject *, const SaveFileKind &) override { return QString(); }
    bool setUpPrinter(QPrinter &, QObject *) override { return false; }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        qWarning().noquote() << "[start]" << program << arguments.join(u' ');
        return false;
    }
};

// A function-local static, so it is built on first call whatever the order of static start-up.
std::unique_ptr<Platform> &current()
{
    static std::unique_ptr<Platform> platform = std::make_unique<HeadlessPlatform>();
    return platform;
}

} // namespace

// The reference lasts only while this platform is installed, or while the caller of install keeps
// it.
Platform &Platform::instance()
{
    return *current();
}

std::unique_ptr<Platform> Platform::install(std::unique_ptr<Platform> platform)
{
    auto previous = std::move(current());
    // Installing null puts a new headless platform back, so instance() always has one to return.
    current() = platform ? std::move(platform) : std::make_unique<HeadlessPlatform>();
    return previous;
}

SaveFileKind pdfFile()
{
    return {QStringLiteral("Export PDF"), QStringLiteral("PDF files (*.pdf)")};
}

QString appTitle()
{
    return QStringLiteral("Gavelry 2.1");
}

MsgAnswer showMessage(const QString &text, MsgIcon icon, MsgButtons buttons, QObject *owner, const QString &title,
                      const QString &details)
{
    // Only a null title, the default QString(), becomes appTitle(); an empty but non-null title is
    // shown as given.
    return Platform::instance().messageBox(text, title.isNull() ? appTitle() : title, icon, buttons, owner, details);
}

} // namespace gavelry
