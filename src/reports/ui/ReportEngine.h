#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace gavelry {

class ReportWindow;

// CrystalReport1: the main window's report engine. It is told the data
// file, the report definition file and then the action; action 1 reads the
// definition, checks it against the database, reads the order of the
// report's first rows and shows it in a new report window. The call returns
// once the window is up (the window then paints its pages as they are
// shown, and reads the counts, sums and the rest of the order once its first
// page is on screen).
//
// The data file is found among the program's open databases: the engine
// reads through the program's own connection (no second open, no second key
// derivation). Every run reads everything again, so no run depends on the
// one before.
class ReportEngine : public QObject
{
    Q_OBJECT
public:
    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    void setDataFiles(int index, const QString &path);
    QString dataFiles(int index) const { return m_dataFiles.value(index); }
    void setReportFileName(const QString &path) { m_reportFileName = path; }
    QString reportFileName() const { return m_reportFileName; }
    // 1 produces the report and shows it; any other value is 380.
    void setAction(int action);

    QString windowTitle() const { return m_windowTitle; }
    // The report windows still open, oldest first.
    QList<ReportWindow *> windows() const;

private:
    void run();

    QStringList m_dataFiles;
    QString m_reportFileName;
    QString m_windowTitle = QStringLiteral("Gavelry Report");
    QList<QPointer<ReportWindow>> m_windows;
};

} // namespace gavelry
