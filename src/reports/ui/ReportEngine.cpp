/*
 * Implements the report engine's properties and its run: setAction(1) finds the open database for
 * data file 0, loads the definition, reads the report's first rows into a ReportData and opens a
 * new ReportWindow on it. The windows are kept through QPointer, so those the user has closed turn
 * null and are skipped or pruned.
 */
#include "ReportEngine.h"
#include "ReportWindow.h"

#include "core/db/Database.h"
#include "core/errors/RuntimeError.h"
#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"

namespace gavelry {

ReportEngine::ReportEngine(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("CrystalReport1"));
}

ReportEngine::~ReportEngine()
{
    // The windows belong to the engine: they go with it.
    for (const QPointer<ReportWindow> &w : std::as_const(m_windows))
        delete w.data();
}

void ReportEngine::setDataFiles(int index, const QString &path)
{
    if (index < 0)
        raise(ErrorCode::InvalidPropertyValue);
    // Pads with empty paths so the index becomes valid: setDataFiles(2, p) on an empty list gives
    // "", "", p.
    while (m_dataFiles.size() <= index)
        m_dataFiles.append(QString());
    m_dataFiles[index] = path;
}

void ReportEngine::setAction(int action)
{
    if (action != 1)
        raise(ErrorCode::InvalidPropertyValue);
    run();
}

QList<ReportWindow *> ReportEngine::windows() const
{
    QList<ReportWindow *> open;
    for (const QPointer<ReportWindow> &w : m_windows) {
        if (w)
            open.append(w);
    }
    return open;
}

void ReportEngine::run()
{
    // Only data file 0 is read; an index never set yields an empty path here.
    const QString dataFile = dataFiles(0);
    const std::shared_ptr<Database> db = Database::findOpen(dataFile);
    if (!db)
        raise(ErrorCode::DatabaseFileNotFound,
              QStringLiteral("The report cannot read '%1': it is not the database Gavelry has open.").arg(dataFile));
    ReportDefinition definition = ReportDefinition::load(m_reportFileName);
    auto data = std::make_shared<ReportData>(db, std::move(definition), ReportData::Opening::FirstRows);

    auto *window = new ReportWindow(data);
    window->setWindowTitle(m_windowTitle);
    // Drops the entries of windows already deleted on close, so the list does not grow with every
    // run.
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    window->show();
}

} // namespace gavelry
