/*
 * Stands in for the platform layer in tests. Each call is recorded in public lists and counters,
 * and each dialog takes its result from a private queue that tests fill beforehand with the
 * setNext methods. Dialog calls go through shown(), which logs the dialog's name and runs the
 * onDialog hook before the answer is taken. clear() empties both the records and the queues, so
 * leftovers from one case do not answer the next.
 */
#include "ScriptedPlatform.h"
#include "core/errors/RuntimeError.h"

#include <QPrinter>

namespace gavelry::test {

MsgAnswer ScriptedPlatform::messageBox(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                                       QObject *, const QString &details)
{
    const Message message{text, title, icon, buttons, details};
    messages.append(message);
    if (onMessage)
        onMessage(message);
    // Queued answers are taken first in, first out; with none left, a Yes/No box answers No and
    // every other box answers Ok.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

void ScriptedPlatform::shown(const QString &dialog)
{
    dialogs.append(dialog);
    if (onDialog)
        onDialog(dialog);
}

void ScriptedPlatform::shellOpen(const QString &target, QObject *)
{
    opened.append(target);
}

void ScriptedPlatform::showHelpContents(const QString &helpFile, QObject *)
{
    // A non-empty helpFailure raises an error instead of recording the help file.
    if (!helpFailure.isEmpty())
        raise(ErrorCode::FileNotFound, helpFailure);
    helpShown.append(helpFile);
}

void ScriptedPlatform::beep()
{
    ++beeps;
}

void ScriptedPlatform::setBusyPointer(bool b)
{
    // Counts only real changes: setting busy to true twice in a row adds one.
    if (b != busy)
        ++busyChanges;
    busy = b;
}

namespace {

// Takes the next queued result; an empty queue and a queued nullopt both yield the given cancel
// value. For example, with {nullopt, 5} queued, two colour dialogs give back their initial colour
// and then 5.
template<typename T>
T nextOr(QList<std::optional<T>> &queue, const T &cancelled)
{
    if (queue.isEmpty())
        return cancelled;
    const std::optional<T> next = queue.takeFirst();
    return next ? *next : cancelled;
}

} // namespace

qint32 ScriptedPlatform::chooseColor(qint32 initial, QObject *)
{
    shown(QStringLiteral("color"));
    colorsOpenedOn.append(initial);
    return nextOr(m_colors, initial);
}

FontChoice ScriptedPlatform::chooseFont(const FontChoice &initial, QObject *)
{
    shown(QStringLiteral("font"));
    fontsOpenedOn.append(initial);
    return nextOr(m_fonts, initial);
}

QString ScriptedPlatform::chooseOpenFile(const QString &initialPath, QObject *)
{
    shown(QStringLiteral("file"));
    filesOpenedOn.append(initialPath);
    return nextOr(m_files, initialPath);
}

QString ScriptedPlatform::chooseFolder(const QString &, QObject *)
{
    shown(QStringLiteral("folder"));
    // Folders queue plain strings, so the only Cancel here is an empty queue, which gives an empty
    // path.
    return m_folders.isEmpty() ? QString() : m_folders.takeFirst();
}

QString ScriptedPlatform::chooseSaveFile(const QString &suggestedPath, QObject *, const SaveFileKind &kind)
{
    shown(QStringLiteral("save"));
    saveFilesSuggested.append(suggestedPath);
    saveFileFilters.append(kind.filter);
    // A cancelled save gives an empty path, not the suggested one.
    return nextOr(m_saveFiles, QString());
}

bool ScriptedPlatform::setUpPrinter(QPrinter &printer, QObject *)
{
    shown(QStringLiteral("print"));
    // Without a queued path, the print dialog counts as cancelled and the printer is left
    // untouched.
    const std::optional<QString> path = m_printFiles.isEmpty() ? std::nullopt : m_printFiles.takeFirst();
    if (!path)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*path);
    if (printDialogPaper)
        printer.setPageLayout(*printDialogPaper);
    return true;
}

bool ScriptedPlatform::startProgram(const QString &program, const QStringList &arguments)
{
    started.append(QStringList{program} + arguments);
    return startSucceeds;
}

ScriptedPlatform *ScriptedPlatform::install()
{
    auto platform = std::make_unique<ScriptedPlatform>();
    ScriptedPlatform *raw = platform.get();
    Platform::install(std::move(platform));
    return raw;
}

QStringList ScriptedPlatform::messageTexts() const
{
    QStringList texts;
    for (const Message &m : messages)
        texts.append(m.text);
    return texts;
}

void ScriptedPlatform::clear()
{
    messages.clear();
    opened.clear();
    helpShown.clear();
    started.clear();
    beeps = 0;
    busyChanges = 0;
    m_answers.clear();
    dialogs.clear();
    colorsOpenedOn.clear();
    fontsOpenedOn.clear();
    filesOpenedOn.clear();
    saveFilesSuggested.clear();
    saveFileFilters.clear();
    m_colors.clear();
    m_fonts.clear();
    m_files.clear();
    m_folders.clear();
    m_saveFiles.clear();
    m_printFiles.clear();
}

} // namespace gavelry::test
