#pragma once

#include "core/platform/Platform.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace gavelry::test {

// Records what the program would have shown or opened, and answers message
// boxes from a queue (Ok, or No for Yes/No questions, when it is empty).
class ScriptedPlatform : public Platform
{
public:
    struct Message
    {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
        // What "Show Details..." would show; empty when the box has none.
        QString details;
    };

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

    // Installs a fresh scripted platform and returns it (owned by Platform).
    static ScriptedPlatform *install();

    void setNextAnswer(MsgAnswer answer) { m_answers.append(answer); }
    // The next colour, font or file dialog closes with this; an empty
    // queue, or std::nullopt, stands for Cancel (the dialog gives back what
    // it opened on).
    void setNextColor(std::optional<qint32> color) { m_colors.append(color); }
    void setNextFont(std::optional<FontChoice> font) { m_fonts.append(font); }
    void setNextFile(std::optional<QString> path) { m_files.append(path); }
    // The next folder dialog closes with this; an empty queue is Cancel.
    void setNextFolder(const QString &path) { m_folders.append(path); }
    // The next save dialog closes with this path; the next print dialog
    // sends the printer's output to this PDF file. An empty queue, or
    // std::nullopt, is Cancel (no path, no printer).
    void setNextSaveFile(std::optional<QString> path) { m_saveFiles.append(path); }
    void setNextPrintFile(std::optional<QString> path) { m_printFiles.append(path); }
    // The paper a print dialog's page set-up leaves on the printer when it
    // is accepted. Qt's dialog writes its own page set-up back, and for
    // "Print to File (PDF)" that can be another paper than the one it was
    // given; unset, the printer's paper is left as it was.
    std::optional<QPageLayout> printDialogPaper;
    // Runs while a message box "is shown" (for example to check what a
    // timer does meanwhile).
    std::function<void(const Message &)> onMessage;
    // Runs while a colour, font, file, folder, save or print dialog "is
    // shown", with its name as `dialogs` records it: what the user (or a
    // timer) does in another window meanwhile.
    std::function<void(const QString &dialog)> onDialog;
    // When set, showing help fails with this description.
    QString helpFailure;

    // Programs started, each as its path followed by its arguments; whether
    // starting one succeeds.
    QList<QStringList> started;
    bool startSucceeds = true;

    QList<Message> messages;
    QStringList opened;
    QStringList helpShown;
    // The dialogs shown, as "color", "font", "file", "folder", "save" or
    // "print", in order, and what each was opened on.
    QStringList dialogs;
    QList<qint32> colorsOpenedOn;
    QList<FontChoice> fontsOpenedOn;
    QStringList filesOpenedOn;
    QStringList saveFilesSuggested;
    // The file types the save dialogs listed (their filters).
    QStringList saveFileFilters;
    int beeps = 0;
    bool busy = false;
    int busyChanges = 0;

    QStringList messageTexts() const;
    void clear();

private:
    void shown(const QString &dialog);

    QList<MsgAnswer> m_answers;
    QList<std::optional<qint32>> m_colors;
    QList<std::optional<FontChoice>> m_fonts;
    QList<std::optional<QString>> m_files;
    QStringList m_folders;
    QList<std::optional<QString>> m_saveFiles;
    QList<std::optional<QString>> m_printFiles;
};

} // namespace gavelry::test
