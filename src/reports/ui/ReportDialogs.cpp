/*
 * Keeps the process-wide ReportDialogs behind one swappable static pointer, which starts out as an
 * implementation that opens Qt's save-file and print dialogs. instance() hands out the current
 * one; install() replaces it and returns the one it replaced.
 */
#include "ReportDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace gavelry {

namespace {

class QtReportDialogs : public ReportDialogs
{
public:
    QString chooseSaveFile(const QString &suggestedPath, QWidget *owner) override
    {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Export PDF"), suggestedPath,
                                            QStringLiteral("PDF files (*.pdf)"));
    }

    bool setUpPrinter(QPrinter &printer, QWidget *owner) override
    {
        QPrintDialog dialog(&printer, owner);
        // exec() runs the dialog's own event loop and returns only once it is closed.
        return dialog.exec() == QDialog::Accepted;
    }
};

std::unique_ptr<ReportDialogs> &current()
{
    // Created on the first call, the first instance() or install().
    static std::unique_ptr<ReportDialogs> dialogs = std::make_unique<QtReportDialogs>();
    return dialogs;
}

} // namespace

ReportDialogs &ReportDialogs::instance()
{
    return *current();
}

std::unique_ptr<ReportDialogs> ReportDialogs::install(std::unique_ptr<ReportDialogs> dialogs)
{
    // The replaced implementation goes back to the caller, which can install it again to restore
    // the previous state.
    std::unique_ptr<ReportDialogs> previous = std::move(current());
    current() = std::move(dialogs);
    return previous;
}

} // namespace gavelry
