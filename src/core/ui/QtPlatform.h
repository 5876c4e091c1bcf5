#pragma once

#include "core/platform/Platform.h"

namespace gavelry {

// The real platform: Qt message boxes and dialogs (print among them), the
// desktop's "Open", the help viewer, the system beep and the override
// cursor.
class QtPlatform : public Platform
{
public:
    MsgAnswer messageBox(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                         QObject *owner, const QString &details) override;
    void shellOpen(const QString &target, QObject *owner) override;
    void showHelpContents(const QString &helpFile, QObject *owner) override;
    void beep() override;
    void setBusyPointer(bool busy) override;
    qint32 chooseColor(qint32 initial, QObject *owner) override;
    FontChoice chooseFont(const FontChoice &initial, QObject *owner) override;
    QString chooseOpenFile(const QString &initialPath, QObject *owner) override;
    QString chooseFolder(const QString &initialPath, QObject *owner) override;
    QString chooseSaveFile(const QString &suggestedPath, QObject *owner, const SaveFileKind &kind) override;
    bool setUpPrinter(QPrinter &printer, QObject *owner) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;

private:
    bool m_busy = false;
};

} // namespace gavelry
