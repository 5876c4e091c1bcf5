#pragma once

#include "core/errors/RuntimeError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace gavelry {

class Database;
class ReportData;
class ReportLayout;
class ReportPageJob;
class ReportPainter;
struct Invoice;

// An invoice as a PDF document, made without a window on the report
// engine's PDF path (invoice.rpt), for sending it by mail. The pages are
// painted in slices from the event loop (ReportPageJob), so the windows go
// on meanwhile. Deleting the object stops the job.
class InvoicePdf : public QObject
{
    Q_OBJECT
public:
    InvoicePdf(std::shared_ptr<Database> database, QString definitionPath, QObject *parent = nullptr);
    ~InvoicePdf() override;

    // Starts making the document; a failure to begin is thrown at once.
    void start(const Invoice &invoice);

Q_SIGNALS:
    void done(const QByteArray &pdf);
    void failed(const gavelry::RuntimeError &error);

private:
    void finished();
    void dropTable();

    std::shared_ptr<Database> m_database;
    QString m_definitionPath;
    QString m_table;
    QTemporaryDir m_folder;
    std::unique_ptr<ReportData> m_data;
    std::unique_ptr<ReportLayout> m_layout;
    std::unique_ptr<ReportPainter> m_painter;
    ReportPageJob *m_job = nullptr;
};

} // namespace gavelry
