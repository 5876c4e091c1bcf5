/*
 * Answers the report window's save and print dialogs from queues filled before each dialog opens,
 * and logs each dialog's name and each save suggestion in the public lists.
 */
#include "ScriptedReportDialogs.h"

#include <QPrinter>

namespace gavelry::test {

QString ScriptedReportDialogs::chooseSaveFile(const QString &suggestedPath, QWidget *)
{
    shown.append(QStringLiteral("save"));
    suggested.append(suggestedPath);
    const std::optional<QString> path = m_saveFiles.isEmpty() ? std::nullopt : m_saveFiles.takeFirst();
    // A cancelled or unqueued save yields an empty path.
    return path.value_or(QString());
}

bool ScriptedReportDialogs::setUpPrinter(QPrinter &printer, QWidget *)
{
    shown.append(QStringLiteral("print"));
    const std::optional<QString> path = m_printFiles.isEmpty() ? std::nullopt : m_printFiles.takeFirst();
    if (!path)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*path);
    if (printDialogPaper)
        printer.setPageLayout(*printDialogPaper);
    return true;
}

ScriptedReportDialogs *ScriptedReportDialogs::install()
{
    auto dialogs = std::make_unique<ScriptedReportDialogs>();
    ScriptedReportDialogs *raw = dialogs.get();
    // The returned raw pointer is only a view; ReportDialogs now holds the object.
    ReportDialogs::install(std::move(dialogs));
    return raw;
}

} // namespace gavelry::test
