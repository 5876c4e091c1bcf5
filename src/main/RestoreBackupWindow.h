#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace gavelry {

class MainWindow;

// frmRestoreBackup: File > "Restore Backup...". Lists the verified backups
// of the database, newest first, with when they were taken and their rows,
// and restores the chosen one after a confirmation: the backup is checked
// first, the current file is kept as a further backup, then the backup's
// content replaces the database's in one transaction and the program reads
// everything again.
class RestoreBackupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit RestoreBackupWindow(MainWindow *owner);
    static void showModal(MainWindow *owner);

    QTreeWidget *lstBackups;
    QPushButton *cmdRestore;

    void fill();
    void restoreChosen();

private:
    // False (after telling why) when a window would not close.
    bool closeOtherWindows();
    void restore(const QString &backup, const QString &takenText);
    // Each returns what to tell the user when it fails, or empty.
    QString checkBackup(const QString &backup, const QString &key, const QString &takenText);
    QString replaceDatabase(const QString &backup, const QString &key, const QString &takenText);

    MainWindow *m_owner;
};

} // namespace gavelry
