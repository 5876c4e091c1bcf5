#pragma once

#include "reports/ReportLayout.h"
#include "reports/ReportPageJob.h"
#include "reports/ReportPainter.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressDialog;
class QPushButton;

namespace gavelry {

class ReportData;
class ReportPageSink;
class ReportPreview;

// The report window, "Gavelry Report": a preview of one page at a time,
// page buttons, "Print" and "Export PDF". Modeless and without an owner;
// it deletes itself when closed. Print and export run page by page from
// the event loop with a progress dialog whose Cancel stops them.
//
// The window opens with the first rows of its report read; once the first
// page is on screen, the rest (counts, sums, the whole order) is read in
// short steps from the event loop, and the page is painted again with
// them. A print or export started before then reads what is left first, in
// its own slices.
class ReportWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReportWindow(std::shared_ptr<ReportData> data, QWidget *parent = nullptr);
    ~ReportWindow() override;

    const ReportData &data() const { return *m_data; }
    // Before the data is complete: the pages of the rows read so far.
    int pageCount() const { return m_layout.pageCount(); }
    int currentPage() const;
    void showPage(int page);

    // Asks for a file and writes the report there as PDF.
    void exportPdf();
    // Asks for a printer and prints the report.
    void print();
    // The print or export under way, if any.
    ReportPageJob *runningJob() const { return m_job; }
    ReportPreview *preview() const { return m_preview; }

    // What the preview shows as it is painted (the window's own paint).
    const ReportPainter &painter() const { return m_painter; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildButtons(QWidget *bar);
    void fitToScreen();
    void readSlice();
    bool readStep();
    void dataComplete();
    void updatePageButtons();
    void startOutput(std::unique_ptr<ReportPageSink> sink, const QString &verb);
    void outputFinished();
    template<typename Ask>
    auto whileChoosing(Ask ask);

    std::shared_ptr<ReportData> m_data;
    ReportLayout m_layout;
    ReportPainter m_painter;
    ReportPreview *m_preview;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;

    QTimer m_reading;
    bool m_laidOutWhole = false;
    bool m_readingScheduled = false;
    // A save or print dialog of this window is open.
    bool m_choosing = false;

    QPointer<ReportPageJob> m_job;
    QPointer<QProgressDialog> m_progress;
};

} // namespace gavelry
