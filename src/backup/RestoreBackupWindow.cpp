/*
 * Lists the database's backups, one row each with when it was taken, the counted rows per table
 * and the file size, and restores the chosen one. restoreChosen asks for confirmation; restore
 * then closes the other visible top-level windows, holds the connection still, stops the start-up
 * backup and runs a RestoreJob behind a window-modal progress dialog while a local event loop
 * waits for the job's finished signal. A replaced file is read again even if this window was
 * destroyed meanwhile; only then is the list refilled and the outcome told. m_restoring keeps a
 * second restore from starting while that loop runs.
 */
#include "RestoreBackupWindow.h"
#include "core/backup/BackupJob.h"
#include "core/backup/BackupStore.h"
#include "core/backup/RestoreJob.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/platform/Platform.h"
#include "core/platform/UserSettings.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/SchemaUpgrade.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "core/values/DateText.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace gavelry {

namespace {

const QString Title = QStringLiteral("Restore Backup");

// A table missing from the entry's counts shows "?" rather than 0; a counted one is written with
// the current locale's grouping, e.g. 12345 as "12,345" in an English locale.
QString rowsText(const BackupEntry &entry, const QString &table)
{
    return entry.rows.contains(table) ? QLocale().toString(entry.rows.value(table)) : QStringLiteral("?");
}

QString databaseFile()
{
    return AppContext::instance().database()->path();
}

// The backup is opened with the deployment's database password read from the application folder,
// so a backup made under another password is refused (see refusal).
QString password()
{
    return DeploymentSettings::databasePassword(AppContext::appFolder());
}

// What the user is told, in a few lines; the engine's own words, which can
// run to pages, behind "Show Details...".
struct Message
{
    QString text;
    QString details;
};

const QString Unchanged = QStringLiteral("\n\nYour current database has not been changed.");

// Why a backup cannot be restored, in the user's terms.
Message refusal(const QString &takenText, const RuntimeError &error)
{
    if (error.code == ErrorCode::NotADatabase)
        return {QStringLiteral("The backup of %1 cannot be opened with your database's password: it was made "
                               "with another password, or it is damaged. It cannot be restored.")
                        .arg(takenText)
                    + Unchanged,
                error.description};
    if (error.code == ErrorCode::DatabaseDamaged)
        return {QStringLiteral("The backup of %1 is damaged and cannot be restored.").arg(takenText) + Unchanged,
                error.description};
    if (error.code == ErrorCode::Locked || error.code == ErrorCode::FileInUse)
        return {QStringLiteral("Another program is using your database, so the backup of %1 has not been restored. "
                               "Close that program, then try again.")
                        .arg(takenText)
                    + Unchanged,
                error.description};
    return {QStringLiteral("The backup of %1 cannot be restored.").arg(takenText) + Unchanged, error.description};
}

// The checks run in order: restored (the kept file damaged or not), cancelled, replaced but not
// opened, failed while keeping the current file, then refusal by error code. error() is
// dereferenced only once restored and cancelled are ruled out, so a job ending any other way must
// carry an error.
Message outcome(const RestoreJob &job, const QString &takenText)
{
    if (job.restored()) {
        // A damaged former file is named in full, with native separators, because it is kept apart
        // from the backup list.
        if (job.kept().damaged)
            return {QStringLiteral("The backup of %1 has been restored.\n\nYour database as it was before is "
                                   "damaged; it is kept as it was in '%2', apart from your backups.")
                        .arg(takenText, QDir::toNativeSeparators(job.kept().file)),
                    {}};
        return {QStringLiteral("The backup of %1 has been restored. Your database as it was before is kept "
                               "as a backup.")
                    .arg(takenText),
                {}};
    }
    if (job.cancelled())
        return {QStringLiteral("The backup of %1 has not been restored.").arg(takenText) + Unchanged, {}};
    const RuntimeError &error = *job.error();
    // The file has already taken the database's place here, so the message cannot say the current
    // database is unchanged.
    if (job.replaced())
        return {QStringLiteral("The backup of %1 has taken the place of your database, but Gavelry could not "
                               "open it. Close Gavelry and start it again.")
                    .arg(takenText),
                error.description};
    if (job.failedStep() == RestoreJob::Step::KeepingCurrent)
        return {QStringLiteral("Gavelry could not keep your current database as a backup first, so the backup of "
                               "%1 has not been restored.")
                    .arg(takenText),
                error.description};
    return refusal(takenText, error);
}

// The restored file is read as on a new start: its schema brought up to
// date, the preferences and every record source read again. False when
// that failed (and was told).
bool readRestoredFile(const std::function<void()> &readLists)
{
    return trapped([&] {
        SchemaUpgrade::run(AppContext::instance().database());
        loadPreferences();
        readLists();
    });
}

// Replacing falls back to the bare heading; the other two steps add a second paragraph under it.
QString stepText(RestoreJob::Step step, const QString &takenText)
{
    switch (step) {
    case RestoreJob::Step::CopyingBackup:
        return QStringLiteral("Restoring the backup of %1...\n\nChecking the backup.").arg(takenText);
    case RestoreJob::Step::KeepingCurrent:
        return QStringLiteral("Restoring the backup of %1...\n\nKeeping your current database first.").arg(takenText);
    case RestoreJob::Step::Replacing:
        break;
    }
    return QStringLiteral("Restoring the backup of %1...").arg(takenText);
}

} // namespace

// The window lives on the stack only for the exec() call and is destroyed when it returns.
void RestoreBackupWindow::showModal(QWidget *owner, const std::function<void()> &readLists)
{
    RestoreBackupWindow window(owner, readLists);
    window.exec();
}

RestoreBackupWindow::RestoreBackupWindow(QWidget *owner, std::function<void()> readLists)
    : QDialog(owner)
    , m_owner(owner)
    , m_readLists(std::move(readLists))
{
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(Title);
    auto *intro = new QLabel(
        QStringLiteral("Gavelry keeps a copy of your database from each start. Choose the one to go back to."), this);
    intro->setWordWrap(true);

    lstBackups = new QTreeWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    // A flat list: no item has children, so no expand indicators are drawn.
    lstBackups->setRootIsDecorated(false);
    // Column 0 carries the taken text and, under Qt::UserRole, the backup's file; columns 1 to 3
    // follow BackupStore::countedTables and column 4 is the size, the layout fill writes.
    lstBackups->setHeaderLabels({QStringLiteral("Taken"), QStringLiteral("Buying"), QStringLiteral("Selling"),
                                 QStringLiteral("Contacts"), QStringLiteral("Size")});
    lstBackups->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(this);
    // ActionRole keeps the dialog open when Restore is clicked; only Close rejects it.
    cmdRestore = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::ActionRole);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdRestore, &QPushButton::clicked, this, &RestoreBackupWindow::restoreChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click makes the item current first, so restoreChosen picks the row that was
    // double-clicked.
    connect(lstBackups, &QTreeWidget::itemDoubleClicked, this, &RestoreBackupWindow::restoreChosen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lstBackups);
    layout->addWidget(buttons);
    resize(560, 320);
    fill();
}

void RestoreBackupWindow::fill()
{
    // Called when the window opens and again after each restore, since a restore can change which
    // backups there are.
    lstBackups->clear();
    // A start-up backup still copying is not listed yet: waiting for it
    // could take a minute on a large file.
    const QList<BackupEntry> entries = BackupStore(databaseFile()).list();
    for (const BackupEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(lstBackups);
        item->setText(0, DateText::generalDate(entry.taken));
        item->setData(0, Qt::UserRole, entry.file);
        const QStringList tables = BackupStore::countedTables();
        for (int i = 0; i < tables.size(); ++i) {
            item->setText(i + 1, rowsText(entry, tables[i]));
            item->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setText(4, QLocale().formattedDataSize(entry.bytes));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The first listed backup is selected so that Restore has a target; with no backups the button
    // stays disabled.
    if (!entries.isEmpty())
        lstBackups->setCurrentItem(lstBackups->topLevelItem(0));
    cmdRestore->setEnabled(!entries.isEmpty());
}

void RestoreBackupWindow::restoreChosen()
{
    const QTreeWidgetItem *item = lstBackups->currentItem();
    // m_restoring stops a click or a double-click that arrives while restore's event loop is
    // running.
    if (!item || m_restoring)
        return;
    const QString takenText = item->text(0);
    const QString backup = item->data(0, Qt::UserRole).toString();
    const QString question = QStringLiteral("Restore the backup of %1?\n\nYour current database is kept as a "
                                            "further backup first; then it is replaced by this backup.")
                                 .arg(takenText);
    // The message box runs its own event loop, during which the window can be destroyed; self is
    // checked before restore touches it.
    QPointer<RestoreBackupWindow> self(this);
    if (showMessage(question, MsgIcon::Exclamation, MsgButtons::YesNo, this, Title) != MsgAnswer::Yes || !self)
        return;
    restore(backup, takenText);
}

void RestoreBackupWindow::restore(const QString &backup, const QString &takenText)
{
    QPointer<RestoreBackupWindow> self(this);
    // Closing windows can run events of its own, so the window's survival is checked again
    // afterwards.
    if (!closeOtherWindows() || !self)
        return;
    // From here until everything is read again nothing else may use the
    // connection: the file under it is replaced.
    std::optional<HoldStill::Scope> hold;
    // Held in an optional so that it can be released before the final message, not only when the
    // function returns.
    hold.emplace();
    // Kept beside the window, which may be gone when the job ends.
    const std::function<void()> readLists = m_readLists;
    // The window is live again whenever the progress window is gone: a
    // second Restore must not start meanwhile.
    m_restoring = true;
    // Clears the flag on every way out, including an early return or an exception, and only
    // through self, as the window may already be destroyed.
    const auto restoring = qScopeGuard([self] {
        if (self)
            self->m_restoring = false;
    });
    // The start-up backup would go on copying the file this replaces; the
    // restore keeps the current file itself.
    BackupJob::cancelAndWait();
    RestoreJob job(AppContext::instance().database(), backup, password(), Clock::now());

    // A range of 0 to 0 shows a busy indicator with no percentage; the QPointer goes null if the
    // dialog dies with its parent window.
    QPointer<QProgressDialog> progress =
        new QProgressDialog(stepText(RestoreJob::Step::CopyingBackup, takenText), QStringLiteral("Cancel"), 0, 0, this);
    progress->setObjectName(QStringLiteral("dlgRestoreProgress"));
    progress->setWindowTitle(Title);
    progress->setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, the dialog stays until it is deleted below, and a
    // minimum duration of 0 shows it at once.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    // Cancel, Escape and closing the progress window all stop the restore
    // (if the file has not been replaced yet).
    connect(progress, &QProgressDialog::canceled, &job, &RestoreJob::cancel);
    connect(progress, &QDialog::rejected, &job, &RestoreJob::cancel);
    // Each step the job reports replaces the label, using the texts from stepText.
    connect(&job, &RestoreJob::stepChanged, progress,
            [progress, takenText](RestoreJob::Step step) { progress->setLabelText(stepText(step, takenText)); });
    // The local loop returns only on finished, so after a Cancel the code still waits until the
    // job has actually stopped.
    QEventLoop waiting;
    connect(&job, &RestoreJob::finished, &waiting, &QEventLoop::quit);
    job.start();
    progress->show();
    waiting.exec();
    // Deleting through the QPointer does nothing if the dialog was already destroyed together with
    // this window.
    delete progress.data();

    // Whatever became of this window meanwhile, a file that was replaced is
    // read again.
    const bool readAgain = !job.restored() || readRestoredFile(readLists);
    hold.reset();
    // The hold is released before this check, so a window destroyed meanwhile still leaves the
    // connection free.
    if (!self)
        return;
    fill();
    if (!readAgain)
        return;
    const Message message = outcome(job, takenText);
    // The details, when there are any, are placed behind "Show Details...".
    showMessage(message.text, job.restored() ? MsgIcon::Information : MsgIcon::Exclamation, MsgButtons::Ok, this,
                Title, message.details);
}

// close() can be refused by a window, so the list is built again after closing and any window
// still visible stops the restore. Hidden windows, the owner and this dialog are never closed.
bool RestoreBackupWindow::closeOtherWindows()
{
    // An open detail view would write its rows into the restored file.
    const auto others = [this] {
        QList<QWidget *> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_owner && w != this)
                open << w;
        return open;
    };
    for (QWidget *w : others())
        w->close();
    if (others().isEmpty())
        return true;
    showMessage(QStringLiteral("Close the other Gavelry windows first, then restore the backup."),
                MsgIcon::Exclamation, MsgButtons::Ok, this, Title);
    return false;
}

} // namespace gavelry
