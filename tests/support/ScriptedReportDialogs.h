#pragma once

#include "reports/ui/ReportDialogs.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>

namespace gavelry::test {

// The report window's dialogs, answered from queues: the next save dialog
// closes with the queued path (an empty queue or std::nullopt is Cancel);
// the next print dialog sends the printer's output to the queued PDF file
// (again, nothing queued is Cancel).
class ScriptedReportDialogs : public ReportDialogs
{
public:
    QString chooseSaveFile(const QString &suggestedPath, QWidget *owner) override;
    bool setUpPrinter(QPrinter &printer, QWidget *owner) override;

    // Installs a fresh scripted set and returns it (owned by ReportDialogs).
    static ScriptedReportDialogs *install();

    void setNextSaveFile(std::optional<QString> path) { m_saveFiles.append(path); }
    void setNextPrintFile(std::optional<QString> path) { m_printFiles.append(path); }
    // The paper a print dialog's page set-up leaves on the printer when it
    // is accepted. Qt's dialog writes its own page set-up back, and for
    // "Print to File (PDF)" that can be another paper than the one it was
    // given; unset, the printer's paper is left as it was.
    std::optional<QPageLayout> printDialogPaper;

    // "save" or "print", in the order shown, and what each save dialog
    // suggested.
    QStringList shown;
    QStringList suggested;

private:
    QList<std::optional<QString>> m_saveFiles;
    QList<std::optional<QString>> m_printFiles;
};

} // namespace gavelry::test
