#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace gavelry {

class MainWindow;

// The main window's menu bar and toolbar, and what each command does.
// Every menu item is a QAction named after its control (mnuNewBuyer, ...);
// the toolbar's buttons are actions named after their keys (New, Reports,
// Properties, Links, Contacts).
class Commands : public QObject
{
    Q_OBJECT
public:
    explicit Commands(MainWindow *window);

    // A toolbar click, dispatched on the button's key (compared exactly).
    void toolbarButtonClicked(const QString &key);

    void newBuyerAuction();
    void newSellerAuction();
    void chooseNewAuction();
    void showPreferencesModeless();
    void showPreferencesModal();
    void openLinks();
    void openDocument(const QString &fileName);
    void showBeginnersGuide();

private:
    void buildMenus();
    void buildToolbar();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption);

    MainWindow *m_window;
};

} // namespace gavelry
