#pragma once

#include "PreferencesPage.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace gavelry {

// frmPreferences: the userinfo row, edited. "Update" writes it with one
// bound statement and reloads the application's preferences; "Done" closes
// without saving. There is only ever one such window.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the one window modeless (or brings it forward).
    static PreferencesDialog *showModeless(QWidget *owner);
    // Opens it modally; when it is already open modeless it is brought
    // forward instead, since one window cannot be both.
    static void showModal(QWidget *owner);
    static PreferencesDialog *openInstance();

    // A box by objectName: the sixteen of the userinfo row and the SMTP
    // sign-in's smtpUserTB and smtpPasswordTB.
    QLineEdit *box(const QString &name) const;
    // smtpSecurityCB: none, STARTTLS or SSL/TLS.
    QComboBox *securityChoice() const;
    // imageHostSecurityCB: none or explicit TLS.
    QComboBox *ftpSecurityChoice() const;

    void loadRow();
    void update();

    // Adds a page to every window opened from now on, after the window's
    // own; a page registered again under the same name replaces the one
    // before. The program registers its pages at start.
    static void registerPage(const QString &name, const PreferencesPageMaker &make);
    static void unregisterPage(const QString &name);
    QList<PreferencesPage *> pages() const { return m_pages; }

private:
    explicit PreferencesDialog(QWidget *parent);
    QLineEdit *addBox(const QString &name, int maxLength, bool masked);
    QComboBox *addSecurityChoice();
    QComboBox *addFtpSecurityChoice();
    // The SMTP sign-in and the connection security choices have statements
    // of their own beside the row's fixed ones.
    void loadSecurity();
    void saveSecurity();

    QTabWidget *m_tabs;
    QSpinBox *m_backupCount; // backupCountSB
    QList<PreferencesPage *> m_pages;
};

} // namespace gavelry
