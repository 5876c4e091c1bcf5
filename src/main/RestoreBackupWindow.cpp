/*
 * Lists the database's backups and restores the chosen one. fill waits for any running backup job,
 * then shows each entry's date, row counts and size, and selects the first row. A restore runs in
 * a fixed order: confirm, verify the backup with the current password, close the other top-level
 * windows, keep the current file as a new backup, then copy the backup's content into the open
 * database while showing progress. After that the schema is upgraded, the preferences are reloaded
 * and the main window's lists are queried again. A failing step stops the steps after it, and one
 * message says why.
 */
#include "RestoreBackupWindow.h"
#include "MainWindow.h"
#include "core/AppContext.h"
#include "core/BackupJob.h"
#include "core/BackupStore.h"
#include "core/Clock.h"
#include "core/DeliveredDatabase.h"
#include "core/DateText.h"
#include "core/ErrorTrap.h"
#include "core/Platform.h"
#include "core/SchemaUpgrade.h"
#include "core/UserPreferences.h"
#include "core/UserSettings.h"
#include "core/db/Database.h"
#include "core/db/DatabaseBackup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

const QString Title = QStringLiteral("Restore Backup");

QString rowsText(const BackupEntry &entry, const QString &table)
{
    // A table that is absent from the entry's counts shows "?" rather than 0. Counts are formatted
    // in the user's locale.
    return entry.rows.contains(table) ? QLocale().toString(entry.rows.value(table)) : QStringLiteral("?");
}

QString databaseFile()
{
    return AppContext::instance().database()->path();
}

QString password()
{
    return DeploymentSettings::databasePassword(AppContext::appFolder());
}

// Why a backup cannot be restored, in the user's terms.
QString refusalText(const QString &takenText, const RuntimeError &error)
{
    const QString unchanged = QStringLiteral("\n\nYour current database has not been changed.");
    // All three refusals end with the same sentence saying the current database is unchanged. They
    // differ only in how the cause is worded.
    if (error.code == ErrorCode::NotADatabase)
        return QStringLiteral("The backup of %1 cannot be opened with your database's password: it was made "
                              "with another password, or it is damaged. It cannot be restored.")
                   .arg(takenText)
               + unchanged;
    if (error.code == ErrorCode::DatabaseDamaged)
        return QStringLiteral("The backup of %1 is damaged and cannot be restored.\n\n%2").arg(takenText, error.description)
               + unchanged;
    return QStringLiteral("The backup of %1 cannot be restored.\n\n%2").arg(takenText, error.description) + unchanged;
}

template<typename F>
QString busyWhile(F &&work)
{
    // The scope guard clears the busy pointer on return and on exception alike, so a throwing step
    // never leaves it on.
    Platform::instance().setBusyPointer(true);
    const auto pointer = qScopeGuard([] { Platform::instance().setBusyPointer(false); });
    return work();
}

} // namespace

void RestoreBackupWindow::showModal(MainWindow *owner)
{
    // The window lives on the stack: exec blocks until it closes, and it is destroyed on return.
    RestoreBackupWindow window(owner);
    window.exec();
}

RestoreBackupWindow::RestoreBackupWindow(MainWindow *owner)
    : QDialog(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(Title);
    auto *intro = new QLabel(
        QStringLiteral("Gavelry keeps a copy of your database from each start. Choose the one to go back to."), this);
    intro->setWordWrap(true);

    lstBackups = new QTreeWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setRootIsDecorated(false);
    lstBackups->setHeaderLabels({QStringLiteral("Taken"), QStringLiteral("Buying"), QStringLiteral("Selling"),
                                 QStringLiteral("Contacts"), QStringLiteral("Size")});
    lstBackups->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(this);
    cmdRestore = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::ActionRole);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdRestore, &QPushButton::clicked, this, &RestoreBackupWindow::restoreChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click goes through the same confirmation as the Restore button.
    connect(lstBackups, &QTreeWidget::itemDoubleClicked, this, &RestoreBackupWindow::restoreChosen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lstBackups);
    layout->addWidget(buttons);
    resize(560, 320);
    // The list is filled at construction, so it is ready before exec shows the window.
    fill();
}

void RestoreBackupWindow::fill()
{
    lstBackups->clear();
    // The start-up backup may still be on its way into the list.
    BackupJob::wait();
    const QList<BackupEntry> entries = BackupStore(databaseFile()).list();
    for (const BackupEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(lstBackups);
        item->setText(0, DateText::generalDate(entry.taken));
        item->setData(0, Qt::UserRole, entry.file);
        // The count columns follow countedTables in order from column 1, and the size takes column
        // 4, after three counts.
        const QStringList tables = BackupStore::countedTables();
        for (int i = 0; i < tables.size(); ++i) {
            item->setText(i + 1, rowsText(entry, tables[i]));
            item->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setText(4, QLocale().formattedDataSize(entry.bytes));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    // With no entries nothing is selected and Restore is disabled, so restoreChosen finds no
    // current item.
    if (!entries.isEmpty())
        lstBackups->setCurrentItem(lstBackups->topLevelItem(0));
    cmdRestore->setEnabled(!entries.isEmpty());
}

void RestoreBackupWindow::restoreChosen()
{
    const QTreeWidgetItem *item = lstBackups->currentItem();
    if (!item)
        return;
    const QString takenText = item->text(0);
    const QString question = QStringLiteral("Restore the backup of %1?\n\nYour current database is kept as a "
                                            "further backup first; then it is replaced by this backup.")
                                 .arg(takenText);
    if (showMessage(question, MsgIcon::Exclamation, MsgButtons::YesNo, this, Title) != MsgAnswer::Yes)
        return;
    // The file path comes from the user data that fill stored on the item. The shown date text
    // names the backup in every later message.
    restore(item->data(0, Qt::UserRole).toString(), takenText);
}

void RestoreBackupWindow::restore(const QString &backup, const QString &takenText)
{
    // The password is read once, so the check and the replacement both use the same key.
    const QString key = password();
    QString failure = busyWhile([&] { return checkBackup(backup, key, takenText); });
    // Other windows are closed only after the backup has passed its check, so a refused backup
    // leaves them open. If one will not close, closeOtherWindows has already told the user and
    // nothing changes.
    if (failure.isEmpty() && !closeOtherWindows())
        return;
    if (failure.isEmpty())
        failure = busyWhile([&] { return replaceDatabase(backup, key, takenText); });
    // A failure from either the check or the replacement ends the restore with one message.
    if (!failure.isEmpty()) {
        showMessage(failure, MsgIcon::Exclamation, MsgButtons::Ok, this, Title);
        return;
    }

    // The restored file is read as on a new start: its schema brought up to
    // date, the preferences and every list read again.
    const bool reopened = trapped([&] {
        SchemaUpgrade::run(AppContext::instance().database());
        loadPreferences();
        m_owner->requeryLists();
    });
    // The list is refilled in every case here, because replaceDatabase has added a backup of the
    // previous file.
    fill();
    // trapped returns false when a reload step threw; the success message is then withheld.
    if (reopened)
        showMessage(QStringLiteral("The backup of %1 has been restored. Your database as it was before is kept "
                                   "as a backup.")
                        .arg(takenText),
                    MsgIcon::Information, MsgButtons::Ok, this, Title);
}

QString RestoreBackupWindow::checkBackup(const QString &backup, const QString &key, const QString &takenText)
{
    try {
        DatabaseBackup::verify(backup, key, {});
        // An empty string means the backup passed; any RuntimeError is turned into the user's
        // message.
        return {};
    } catch (const RuntimeError &error) {
        return refusalText(takenText, error);
    }
}

QString RestoreBackupWindow::replaceDatabase(const QString &backup, const QString &key, const QString &takenText)
{
    try {
        const std::atomic_bool never{false};
        // Waited for so that this copy does not run alongside the start-up backup job.
        BackupJob::wait();
        // If keeping the current file fails, the restore is never started, so the database is
        // never replaced without a copy being kept.
        BackupStore(databaseFile()).take(key, Clock::now(), 0, never);
    } catch (const RuntimeError &error) {
        return QStringLiteral("Gavelry could not keep your current database as a backup first, so the backup of "
                              "%1 has not been restored.\n\n%2")
            .arg(takenText, error.description);
    }

    // A null cancel text means no cancel button. The range 0..0 shows a busy bar until the first
    // callback sets the real total, and the dialog appears only when the work takes over 500 ms.
    QProgressDialog progress(QStringLiteral("Restoring the backup of %1...").arg(takenText), QString(), 0, 0, this);
    progress.setWindowTitle(Title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        DatabaseBackup::restoreInto(*AppContext::instance().database(), backup, key,
                                    [&progress](int done, int total) {
                                        // The maximum is set before the value, so progress (30,
                                        // 120) reads as 25% and done never falls outside the
                                        // range.
                                        progress.setMaximum(total);
                                        progress.setValue(done);
                                    });
        return {};
    } catch (const RuntimeError &error) {
        return refusalText(takenText, error);
    }
}

bool RestoreBackupWindow::closeOtherWindows()
{
    // An open detail view would write its rows into the restored file.
    const auto others = [this] {
        // Only visible top-level widgets other than the main window and this dialog count; hidden
        // ones are ignored.
        QList<QWidget *> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_owner && w != this)
                open << w;
        return open;
    };
    // A window may refuse close(), so the list is built again afterwards to see which windows are
    // still open.
    for (QWidget *w : others())
        w->close();
    if (others().isEmpty())
        return true;
    showMessage(QStringLiteral("Close the other Gavelry windows first, then restore the backup."),
                MsgIcon::Exclamation, MsgButtons::Ok, this, Title);
    return false;
}

} // namespace gavelry
