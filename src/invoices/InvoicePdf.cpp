/*
 * Makes an invoice's PDF without opening a window. start() writes the invoice's lines into a TEMP
 * table under this object's own name, builds the report data, layout and painter over that table,
 * and hands them to a ReportPageJob that writes invoice.pdf into a temporary folder. When the job
 * signals its end, finished() drops the table. It then either emits failed with the job's error or
 * reads the file back and emits done with its bytes. The data, layout and painter belong to this
 * object and must outlive the job.
 */
#include "InvoicePdf.h"
#include "Invoice.h"
#include "InvoiceReportTable.h"

#include "core/db/Database.h"
#include "core/platform/Clock.h"
#include "reports/ReportData.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPageJob.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPdfFile.h"

#include <QFile>

namespace gavelry {

InvoicePdf::InvoicePdf(std::shared_ptr<Database> database, QString definitionPath, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_definitionPath(std::move(definitionPath))
    , m_table(InvoiceReportTable::freshName())
{
}

InvoicePdf::~InvoicePdf()
{
    // The job paints from the data and layout below: it goes first.
    delete m_job;
    // Painter, then layout, then data: the reverse of the order start() builds them in, since each
    // is built over the ones reset after it.
    m_painter.reset();
    m_layout.reset();
    m_data.reset();
    dropTable();
}

void InvoicePdf::start(const Invoice &invoice)
{
    // A temporary folder that could not be made is refused before any table is written, so a
    // failure here leaves nothing to undo.
    if (!m_folder.isValid())
        raise(ErrorCode::PathFileAccess, QStringLiteral("No temporary folder for the invoice's PDF: %1")
                                                  .arg(m_folder.errorString()));
    ReportDefinition definition = ReportDefinition::load(m_definitionPath);
    InvoiceReportTable::write(*m_database, invoice, m_table);
    definition.table = m_table;
    // The data reads the table named in the definition, so the table must be written and named
    // first.
    m_data = std::make_unique<ReportData>(m_database, std::move(definition));
    m_layout = std::make_unique<ReportLayout>(*m_data);
    m_painter = std::make_unique<ReportPainter>(*m_data, *m_layout, Clock::now());
    m_job = new ReportPageJob(*m_painter, m_layout->pageCount(),
                              std::make_unique<ReportPdfFile>(m_folder.filePath(QStringLiteral("invoice.pdf")),
                                                              m_data->definition()),
                              this);
    connect(m_job, &ReportPageJob::finished, this, &InvoicePdf::finished);
    m_job->start();
}

void InvoicePdf::finished()
{
    const std::optional<RuntimeError> error = m_job->error();
    // deleteLater rather than delete, because this runs from the job's own finished signal.
    m_job->deleteLater();
    m_job = nullptr;
    // The table goes on both outcomes, before either signal is emitted.
    dropTable();
    if (error) {
        Q_EMIT failed(*error);
        return;
    }
    // The job has finished writing the file at this point, so its whole content is read back at
    // once.
    QFile file(m_folder.filePath(QStringLiteral("invoice.pdf")));
    if (!file.open(QIODevice::ReadOnly)) {
        Q_EMIT failed(RuntimeError{ErrorCode::PathFileAccess, file.errorString()});
        return;
    }
    Q_EMIT done(file.readAll());
}

void InvoicePdf::dropTable()
{
    try {
        InvoiceReportTable::drop(*m_database, m_table);
    } catch (const RuntimeError &) {
        // A TEMP table goes with the connection in any case.
    }
}

} // namespace gavelry
