#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QPushButton;
class QTreeWidget;

namespace gavelry {

// frmRestoreBackup: File > "Restore Backup...". Lists the verified backups
// of the database, newest first, with when they were taken and their rows,
// and restores the chosen one after a confirmation (see RestoreJob): the
// backup is copied and checked, the current file is kept as a further
// backup (or, when it is damaged, as a copy marked so), then the copy takes
// the database's place and the program reads everything again. A progress
// window ("dlgRestoreProgress") shows meanwhile; its Cancel stops the
// restore until the file is replaced.
class RestoreBackupWindow : public QDialog
{
    Q_OBJECT
public:
    // `readLists` reads the main window's lists again once the file has
    // been replaced (the owner's record sources hold the old file's rows).
    RestoreBackupWindow(QWidget *owner, std::function<void()> readLists);
    static void showModal(QWidget *owner, const std::function<void()> &readLists);

    QTreeWidget *lstBackups;
    QPushButton *cmdRestore;

    void fill();
    void restoreChosen();

private:
    // False (after telling why) when a window would not close.
    bool closeOtherWindows();
    void restore(const QString &backup, const QString &takenText);

    QPointer<QWidget> m_owner;
    std::function<void()> m_readLists;
    bool m_restoring = false;
};

} // namespace gavelry
