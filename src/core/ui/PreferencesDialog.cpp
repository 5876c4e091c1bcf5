/*
 * Edits the single userinfo row in a tabbed dialog, with extra tabs that other parts of the
 * program register as pages. The constructor builds every box, then calls loadRow, which fills the
 * boxes from the row through LoadOrder, then the SMTP sign-in and the two security choices, then
 * each page. update writes the row, the sign-in and every page inside one transaction. Only after
 * the commit does it store the backup count, reload preferences and notify the pages. A static
 * QPointer tracks the one window; it becomes null when the self-deleting window closes, so the
 * next show builds a fresh one.
 */
#include "PreferencesDialog.h"
#include "core/backup/BackupStore.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"
#include "core/settings/ImageHostSecurity.h"
#include "core/settings/SmtpAccount.h"
#include "core/settings/UserPreferences.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// Function-local static, so it starts null. Because it is a QPointer, it resets to null by itself
// when the dialog is destroyed; callers test it rather than tracking closes.
QPointer<PreferencesDialog> &instance()
{
    static QPointer<PreferencesDialog> dialog;
    return dialog;
}

// Box, column: in the order the boxes are filled from the row.
struct BoxColumn
{
    const char *box;
    const char *column;
};
// Each box name is one that the constructor gives through addBox, and loadRow finds the box by
// that name. Each column name is one of the columns read by loadRow's SELECT.
constexpr BoxColumn LoadOrder[] = {
    {"txtFields(0)", "First Name"}, {"txtFields(1)", "Last Name"},   {"txtFields(2)", "Email"},
    {"txtFields(3)", "Address"},    {"txtFields(4)", "Address2"},    {"txtFields(5)", "City"},
    {"txtFields(6)", "State"},      {"txtFields(7)", "Zip"},         {"smtpTB", "SMTPHost"},
    {"ebayIDTB", "EbayID"},         {"ebayPasswordTB", "EbayPassword"}, {"imageHostTB", "ImageHost"},
    {"imageHostPasswordTB", "ImageHostPassword"}, {"imageHostUsernameTB", "ImageHostUsername"},
    {"imageHostDirTB", "ImageHostDirectory"},     {"imageHostURLTB", "ImageHostURL"},
};

// The pages other parts of the program add, in the order registered.
QList<std::pair<QString, PreferencesPageMaker>> &registeredPages()
{
    // Function-local static list; pairs keep registration order, and that order becomes the tab
    // order after the three built-in tabs.
    static QList<std::pair<QString, PreferencesPageMaker>> pages;
    return pages;
}

} // namespace

// Searches by name, so a repeated name swaps in the new maker at the old position. For example,
// registering A, B, then A again leaves the order A, B, with A's newer maker.
void PreferencesDialog::registerPage(const QString &name, const PreferencesPageMaker &make)
{
    for (auto &page : registeredPages()) {
        if (page.first == name) {
            page.second = make;
            return;
        }
    }
    registeredPages().append({name, make});
}

// Removes every entry with this name. Windows already open keep the pages they made.
void PreferencesDialog::unregisterPage(const QString &name)
{
    registeredPages().removeIf([&](const auto &page) { return page.first == name; });
}

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Done closes the window, which deletes it and nulls instance(), so the next showModeless or
    // showModal constructs a new dialog and reloads the row.
    setAttribute(Qt::WA_DeleteOnClose);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    auto *user = new QWidget;
    auto *userForm = new QFormLayout(user);
    auto *nameRow = new QHBoxLayout;
    // Name and address boxes are limited to 50 characters; a length of 0 means addBox sets no
    // limit.
    nameRow->addWidget(addBox(QStringLiteral("txtFields(0)"), 50, false));
    nameRow->addWidget(new QLabel(QStringLiteral("Last")));
    nameRow->addWidget(addBox(QStringLiteral("txtFields(1)"), 50, false));
    userForm->addRow(QStringLiteral("First"), nameRow);
    userForm->addRow(QStringLiteral("Address:"), addBox(QStringLiteral("txtFields(3)"), 50, false));
    userForm->addRow(QStringLiteral("Address"), addBox(QStringLiteral("txtFields(4)"), 50, false));
    auto *cityRow = new QHBoxLayout;
    cityRow->addWidget(addBox(QStringLiteral("txtFields(5)"), 50, false));
    cityRow->addWidget(new QLabel(QStringLiteral("State:")));
    cityRow->addWidget(addBox(QStringLiteral("txtFields(6)"), 50, false));
    userForm->addRow(QStringLiteral("City:"), cityRow);
    userForm->addRow(QStringLiteral("Zip:"), addBox(QStringLiteral("txtFields(7)"), 50, false));
    userForm->addRow(QStringLiteral("Email:"), addBox(QStringLiteral("txtFields(2)"), 50, false));
    userForm->addRow(QStringLiteral("Ebay User ID"), addBox(QStringLiteral("ebayIDTB"), 0, false));
    userForm->addRow(QStringLiteral("Ebay Password"), addBox(QStringLiteral("ebayPasswordTB"), 0, true));

    auto *host = new QWidget;
    auto *hostForm = new QFormLayout(host);
    hostForm->addRow(QStringLiteral("SMTP Host (Outgoing mail)"), addBox(QStringLiteral("smtpTB"), 0, false));
    hostForm->addRow(QStringLiteral("SMTP user name"), addBox(QStringLiteral("smtpUserTB"), 0, false));
    hostForm->addRow(QStringLiteral("SMTP password"), addBox(QStringLiteral("smtpPasswordTB"), 0, true));
    hostForm->addRow(QStringLiteral("SMTP security"), addSecurityChoice());
    hostForm->addRow(QStringLiteral("Image Host URL"), addBox(QStringLiteral("imageHostURLTB"), 0, false));
    hostForm->addRow(QStringLiteral("FTP Host"), addBox(QStringLiteral("imageHostTB"), 0, false));
    hostForm->addRow(QStringLiteral("FTP Host username"), addBox(QStringLiteral("imageHostUsernameTB"), 0, false));
    hostForm->addRow(QStringLiteral("FTP Host password"), addBox(QStringLiteral("imageHostPasswordTB"), 0, true));
    hostForm->addRow(QStringLiteral("FTP Host Directory"), addBox(QStringLiteral("imageHostDirTB"), 0, false));
    hostForm->addRow(QStringLiteral("FTP security"), addFtpSecurityChoice());

    auto *backups = new QWidget;
    auto *backupsForm = new QFormLayout(backups);
    m_backupCount = new QSpinBox;
    m_backupCount->setObjectName(QStringLiteral("backupCountSB"));
    // The count is never below 1, so at least one backup copy is always kept.
    m_backupCount->setRange(1, 99);
    backupsForm->addRow(QStringLiteral("Backups to keep"), m_backupCount);
    auto *backupsNote = new QLabel(QStringLiteral("Each start keeps a copy of your database in the backups folder; "
                                                  "the oldest copies beyond this number are deleted."));
    backupsNote->setWordWrap(true);
    backupsForm->addRow(backupsNote);

    m_tabs->addTab(user, QStringLiteral("User      "));
    m_tabs->addTab(host, QStringLiteral("Host "));
    m_tabs->addTab(backups, QStringLiteral("Backups"));
    // Each maker is called once per window, so every window gets its own page objects. m_pages
    // keeps them in tab order for load, save and saved.
    for (const auto &registered : std::as_const(registeredPages())) {
        PreferencesPage *page = registered.second();
        m_tabs->addTab(page, page->title());
        m_pages.append(page);
    }

    auto *updateButton = new QPushButton(QStringLiteral("Update"));
    updateButton->setObjectName(QStringLiteral("Command1"));
    auto *doneButton = new QPushButton(QStringLiteral("Done"));
    doneButton->setObjectName(QStringLiteral("Command3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(updateButton);
    buttons->addWidget(doneButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    connect(updateButton, &QPushButton::clicked, this, &PreferencesDialog::update);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::close);

    // Runs last, so every box, choice and page that loadRow looks up already exists.
    loadRow();
}

// The edit starts unparented; the layouts and tabs reparent it under the dialog, which is what
// lets box() find it later by objectName.
QLineEdit *PreferencesDialog::addBox(const QString &name, int maxLength, bool masked)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (masked) {
        // An asterisk per character, whatever the style would draw instead.
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    return edit;
}

QComboBox *PreferencesDialog::addSecurityChoice()
{
    auto *choice = new QComboBox;
    choice->setObjectName(QStringLiteral("smtpSecurityCB"));
    // Item data is the text form of each setting. loadSecurity finds an item by this data, and
    // saveSecurity writes currentData, so the column and the items use the same strings.
    choice->addItem(QStringLiteral("None"), smtpSecurityText(SmtpSecurity::None));
    choice->addItem(QStringLiteral("STARTTLS"), smtpSecurityText(SmtpSecurity::StartTls));
    choice->addItem(QStringLiteral("SSL/TLS"), smtpSecurityText(SmtpSecurity::SslTls));
    return choice;
}

QComboBox *PreferencesDialog::addFtpSecurityChoice()
{
    auto *choice = new QComboBox;
    choice->setObjectName(QStringLiteral("imageHostSecurityCB"));
    choice->addItem(QStringLiteral("None"), imageHostSecurityText(ImageHostSecurity::None));
    choice->addItem(QStringLiteral("Explicit TLS (FTPES)"), imageHostSecurityText(ImageHostSecurity::ExplicitTls));
    return choice;
}

QLineEdit *PreferencesDialog::box(const QString &name) const
{
    // findChild searches all descendants and returns null when no box has this name.
    return findChild<QLineEdit *>(name);
}

QComboBox *PreferencesDialog::securityChoice() const
{
    return findChild<QComboBox *>(QStringLiteral("smtpSecurityCB"));
}

QComboBox *PreferencesDialog::ftpSecurityChoice() const
{
    return findChild<QComboBox *>(QStringLiteral("imageHostSecurityCB"));
}

void PreferencesDialog::loadRow()
{
    // Each load returns to the first tab.
    m_tabs->setCurrentIndex(0);
    // Read from BackupStore, not from the database, and before the trapped read, so the count
    // shows even when the row cannot be read.
    m_backupCount->setValue(BackupStore::keepCount());
    const bool loaded = trapped([&] {
        const auto rs = AppContext::instance().database()->openRecordSet(
            QStringLiteral("SELECT [First Name],[Last Name],Email,Address ")
            + QStringLiteral(",Address2,City,State,Zip,Browser,BrowserType,SMTPhost,EbayID,EbayPassword,ImageHost,")
            + QStringLiteral("ImageHostUsername,ImageHostPassword,ImageHostDirectory,ImageHostURL FROM userinfo "));
        // Sixteen boxes are filled by column name. The Browser and BrowserType columns in the
        // SELECT go into no box.
        for (const BoxColumn &bc : LoadOrder)
            box(QString::fromLatin1(bc.box))->setText(rs->field(QString::fromLatin1(bc.column)).displayText());
    });
    // A row that could not be read is reported once, not once per statement.
    if (!loaded)
        return;
    // Has its own trapped block, so a failure there does not stop the pages from loading. Each
    // page's load is trapped separately, so one failing page leaves the others filled.
    loadSecurity();
    for (PreferencesPage *page : std::as_const(m_pages))
        trapped([&] { page->load(); });
}

void PreferencesDialog::loadSecurity()
{
    trapped([&] {
        const auto rs = AppContext::instance().database()->openRecordSet(
            QStringLiteral("SELECT SMTPUser, SMTPPassword, SMTPSecurity, ImageHostSecurity FROM userinfo"),
            RecordSetType::Snapshot);
        box(QStringLiteral("smtpUserTB"))->setText(rs->field(QStringLiteral("SMTPUser")).displayText());
        box(QStringLiteral("smtpPasswordTB"))->setText(rs->field(QStringLiteral("SMTPPassword")).displayText());
        // The stored text is read as a SmtpSecurity and turned back into text, so it is compared
        // in the same form the items carry. When findData matches nothing it gives -1, which
        // leaves the combo with no selection.
        const SmtpSecurity security = smtpSecurityFromText(rs->field(QStringLiteral("SMTPSecurity")).displayText());
        securityChoice()->setCurrentIndex(securityChoice()->findData(smtpSecurityText(security)));
        const ImageHostSecurity ftp =
            imageHostSecurityFromText(rs->field(QStringLiteral("ImageHostSecurity")).displayText());
        ftpSecurityChoice()->setCurrentIndex(ftpSecurityChoice()->findData(imageHostSecurityText(ftp)));
    });
}

void PreferencesDialog::saveSecurity()
{
    // Touches every row with a positive id, as update's statement does. It has no trap or
    // transaction of its own; it is called only from update, where a throw aborts the whole save.
    AppContext::instance().database()->execute(
        QStringLiteral("UPDATE userinfo SET SMTPUser = :user, SMTPPassword = :password, SMTPSecurity = :security, "
                       "ImageHostSecurity = :ftpsecurity WHERE id > 0"),
        {{QStringLiteral("user"), Value(box(QStringLiteral("smtpUserTB"))->text())},
         {QStringLiteral("password"), Value(box(QStringLiteral("smtpPasswordTB"))->text())},
         {QStringLiteral("security"), Value(securityChoice()->currentData().toString())},
         {QStringLiteral("ftpsecurity"), Value(ftpSecurityChoice()->currentData().toString())}});
}

void PreferencesDialog::update()
{
    // Wraps a box's current text as a bound Value; the box is looked up by objectName on each
    // call.
    const auto text = [this](const char *name) { return Value(box(QString::fromLatin1(name))->text()); };
    const bool saved = trapped([&] {
        // The row and the sign-in are saved together or not at all.
        Transaction transaction(AppContext::instance().database());
        AppContext::instance().database()->execute(
            QStringLiteral("UPDATE userinfo SET [First Name] = :first, [Last Name] = :last, Email = :email, "
                           "Address = :address, Address2 = :address2, City = :city, State = :state, Zip = :zip, "
                           "SMTPHost = :smtp, EbayID = :ebayid, EbayPassword = :ebaypassword, ImageHost = :imagehost, "
                           "ImageHostUsername = :ftpuser, ImageHostPassword = :ftppassword, "
                           "ImageHostDirectory = :ftpdir, ImageHostURL = :imageurl WHERE id > 0"),
            {{QStringLiteral("first"), text("txtFields(0)")},
             {QStringLiteral("last"), text("txtFields(1)")},
             {QStringLiteral("email"), text("txtFields(2)")},
             {QStringLiteral("address"), text("txtFields(3)")},
             {QStringLiteral("address2"), text("txtFields(4)")},
             {QStringLiteral("city"), text("txtFields(5)")},
             {QStringLiteral("state"), text("txtFields(6)")},
             {QStringLiteral("zip"), text("txtFields(7)")},
             {QStringLiteral("smtp"), text("smtpTB")},
             {QStringLiteral("ebayid"), text("ebayIDTB")},
             {QStringLiteral("ebaypassword"), text("ebayPasswordTB")},
             {QStringLiteral("imagehost"), text("imageHostTB")},
             {QStringLiteral("ftpuser"), text("imageHostUsernameTB")},
             {QStringLiteral("ftppassword"), text("imageHostPasswordTB")},
             {QStringLiteral("ftpdir"), text("imageHostDirTB")},
             {QStringLiteral("imageurl"), text("imageHostURLTB")}});
        saveSecurity();
        // Unlike load, page saves are not trapped one by one: a page that throws skips commit and
        // fails the whole save.
        for (PreferencesPage *page : std::as_const(m_pages))
            page->save();
        transaction.commit();
    });
    // Runs only when the block reached commit; a failed save leaves the keep count and the loaded
    // preferences unchanged, and no page hears saved.
    if (saved) {
        // A per-user setting, not a column: it governs the backups folder
        // whichever database is restored into it.
        BackupStore::setKeepCount(m_backupCount->value());
        // Reloads the application's preferences from the committed row, before the pages are told
        // the save is done.
        loadPreferences();
        for (PreferencesPage *page : std::as_const(m_pages))
            page->saved();
    }
}

PreferencesDialog *PreferencesDialog::openInstance()
{
    // Null when no window is open.
    return instance();
}

// owner is used only when a window is created; a window that is already open keeps its first
// parent and is just shown and brought forward.
PreferencesDialog *PreferencesDialog::showModeless(QWidget *owner)
{
    if (!instance())
        instance() = new PreferencesDialog(owner);
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

void PreferencesDialog::showModal(QWidget *owner)
{
    // A modeless window that is already open cannot become modal, so it is raised and the call
    // returns at once without blocking.
    if (instance()) {
        instance()->raise();
        instance()->activateWindow();
        return;
    }
    instance() = new PreferencesDialog(owner);
    // exec blocks until the window closes. WA_DeleteOnClose then deletes it, and instance() reads
    // null again.
    instance()->exec();
}

} // namespace gavelry
