#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace gavelry {

// The report window's dialogs: where to save a PDF and which printer to use.
// The windowed program uses Qt's dialogs; tests install a scripted one, so
// no dialog can wait for a click that never comes.
class ReportDialogs
{
public:
    virtual ~ReportDialogs() = default;

    // A full path for the PDF, or empty when the user cancels.
    virtual QString chooseSaveFile(const QString &suggestedPath, QWidget *owner) = 0;
    // Sets the printer up as the user chooses; false when he cancels.
    virtual bool setUpPrinter(QPrinter &printer, QWidget *owner) = 0;

    static ReportDialogs &instance();
    // Installs a new implementation and returns the previous one.
    static std::unique_ptr<ReportDialogs> install(std::unique_ptr<ReportDialogs> dialogs);
};

} // namespace gavelry
