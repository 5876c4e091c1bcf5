/*
 * Builds the main window's menu bar and toolbar and ties each item to its work. Most items open
 * another window over the main one, some call MainWindow directly, and the new-auction commands
 * open a detail view on a new row of a list's record set. Record sources are reached by number
 * through MainWindow::dataSource: 1 is the selling list, 2 the buying list, 5 the contacts, and 8
 * and 9 the two link tables. Many handlers run inside trapped, and callbacks that can run after
 * the call returns hold the main window through a QPointer.
 */
#include "Commands.h"
#include "AboutWindow.h"
#include "MainWindow.h"
#include "alarms/AlarmHealthWindow.h"
#include "alarms/CalendarExport.h"
#include "auctions/BuyingView.h"
#include "auctions/CarriersWindow.h"
#include "auctions/NewAuctionOption.h"
#include "auctions/SellingView.h"
#include "auctions/UserLocation.h"
#include "backup/ExportWindow.h"
#include "importing/ImportWindow.h"
#include "backup/RestoreBackupWindow.h"
#include "calculator/Calculator.h"
#include "contacts/ContactsWindow.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"
#include "core/ui/PreferencesDialog.h"
#include "links/LinksWindow.h"
#include "invoices/InvoicesWindow.h"
#include "money/ProfitLossWindow.h"
#include "money/FeeRulesWindow.h"
#include "money/TaxExportWindow.h"
#include "reports/ui/ReportOption.h"
#include "studio/ui/ThemeEditor.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolBar>

namespace gavelry {

Commands::Commands(MainWindow *window)
    : QObject(window)
    , m_window(window)
{
    // Both are built in the constructor, so every action exists as soon as MainWindow creates
    // Commands.
    buildMenus();
    buildToolbar();
}

QAction *Commands::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    auto *item = menu->addAction(caption);
    item->setObjectName(name);
    // The action is reparented from the menu to the main window, which then owns it.
    // MainWindow::toggleStatusBar finds the Status Bar item by its object name with findChild on
    // the window.
    item->setParent(m_window);
    return item;
}

void Commands::buildMenus()
{
    QMenuBar *bar = m_window->menuBar();
    // Each call appends a top-level menu to the bar, so File, Edit, View, Tools, Reports and Help
    // appear in the order they are made below.
    const auto menu = [&](const QString &name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(name);
        return m;
    };

    QMenu *file = menu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    QMenu *fileNew = file->addMenu(QStringLiteral("&New"));
    fileNew->setObjectName(QStringLiteral("mnuFileNew"));
    connect(addItem(fileNew, QStringLiteral("mnuNewSeller"), QStringLiteral("&Seller")), &QAction::triggered, this,
            &Commands::newSellerAuction);
    connect(addItem(fileNew, QStringLiteral("mnuNewBuyer"), QStringLiteral("&Buyer")), &QAction::triggered, this,
            &Commands::newBuyerAuction);
    connect(addItem(file, QStringLiteral("mnuFileExport"), QStringLiteral("&Export...")), &QAction::triggered, this,
            [this] { ExportWindow::showModal(m_window); });
    connect(addItem(file, QStringLiteral("mnuFileImport"), QStringLiteral("&Import...")), &QAction::triggered, this,
            [this] {
                trapped([&] {
                    // The callback may run after the main window is gone; the QPointer turns it
                    // into a no-op then. Otherwise the four auction lists are requeried after an
                    // import.
                    ImportWindow::showModal(m_window, [window = QPointer<MainWindow>(m_window)] {
                        if (window)
                            window->requeryLists();
                    });
                });
            });
    connect(addItem(file, QStringLiteral("mnuFileExportCalendar"), QStringLiteral("Export &Calendar...")),
            &QAction::triggered, this, [this] { trapped([&] { CalendarExport::exportToChosenFile(m_window); }); });
    connect(addItem(file, QStringLiteral("mnuFileRestore"), QStringLiteral("&Restore Backup...")), &QAction::triggered,
            this, [this] {
                // After a restore, every record source is refreshed through openSources, not just
                // the four lists.
                RestoreBackupWindow::showModal(m_window, [window = QPointer<MainWindow>(m_window)] {
                    if (window)
                        window->openSources();
                });
            });
    file->addSeparator();
    // Exit closes the main window, which runs MainWindow::closeEvent.
    connect(addItem(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit")), &QAction::triggered, m_window,
            &QWidget::close);

    QMenu *edit = menu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    // Copy, Cut and Paste are shown, but they are disabled and connected to nothing.
    addItem(edit, QStringLiteral("mnuEditCopy"), QStringLiteral("&Copy"))->setEnabled(false);
    addItem(edit, QStringLiteral("mnuEditCut"), QStringLiteral("C&ut"))->setEnabled(false);
    addItem(edit, QStringLiteral("mnuCopyPast"), QStringLiteral("&Paste"))->setEnabled(false);
    edit->addSeparator();
    connect(addItem(edit, QStringLiteral("mnuEditPref"), QStringLiteral("P&references")), &QAction::triggered, this,
            &Commands::showPreferencesModeless);

    QMenu *view = menu(QStringLiteral("mnuView"), QStringLiteral("&View"));
    connect(addItem(view, QStringLiteral("mnuLinks"), QStringLiteral("&Useful Links Page")), &QAction::triggered, this,
            [this] { openLinks(); });
    QMenu *detail = view->addMenu(QStringLiteral("&Detail Form"));
    detail->setObjectName(QStringLiteral("mnuDetailForm"));
    // Buying opens the detail view on the buying list's current row. Selling passes
    // DetailOrigin::Menu, so the selling view skips the colour painting and the location preset
    // that openSellingView applies only for DetailOrigin::Grid.
    connect(addItem(detail, QStringLiteral("mnuBuyingForm"), QStringLiteral("&Buying")), &QAction::triggered, this,
            [this] { m_window->openDetailView(m_window->dataSource(2)); });
    connect(addItem(detail, QStringLiteral("mnuViewDataselling"), QStringLiteral("&Selling")), &QAction::triggered,
            this, [this] { m_window->openDetailView(m_window->dataSource(1), MainWindow::DetailOrigin::Menu); });
    connect(addItem(view, QStringLiteral("mnuViewAlarmHealth"), QStringLiteral("&Alarm Health")), &QAction::triggered,
            this, [this] { AlarmHealthWindow::showModeless(m_window->alarmMonitor(), m_window->clockCheck(), m_window);
            });
    view->addSeparator();
    connect(addItem(view, QStringLiteral("mnuViewRefresh"), QStringLiteral("&Refresh")), &QAction::triggered,
            m_window, &MainWindow::requeryLists);
    QAction *statusBar = addItem(view, QStringLiteral("mnuViewStatusBar"), QStringLiteral("Status &Bar"));
    statusBar->setCheckable(true);
    statusBar->setChecked(true);
    // A click has already flipped the action's check; it is then set from the window's own flag,
    // so the menu and the status bar never disagree.
    connect(statusBar, &QAction::triggered, this, [this, statusBar] {
        m_window->toggleStatusBar();
        statusBar->setChecked(m_window->statusBarShown());
    });

    QMenu *tools = menu(QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    connect(addItem(tools, QStringLiteral("mnuViewCalculator"), QStringLiteral("&Calculator")), &QAction::triggered,
            this, [this] { Calculator::showModeless(m_window); });
    // Source 5 holds the Contacts table; the toolbar's Contacts button opens the same window.
    connect(addItem(tools, QStringLiteral("mnuViewContacts"), QStringLiteral("C&ontacts")), &QAction::triggered,
            this, [this] { ContactsWindow::open(m_window, m_window->dataSource(5)); });
    connect(addItem(tools, QStringLiteral("mnuThemeEditor"), QStringLiteral("&Theme Editor")), &QAction::triggered,
            this, [this] { ThemeEditor::showModeless(m_window); });
    connect(addItem(tools, QStringLiteral("mnuToolsFeeRules"), QStringLiteral("&Fee Rules...")), &QAction::triggered,
            this, [this] { FeeRulesWindow::showModal(m_window); });
    connect(addItem(tools, QStringLiteral("mnuToolsCarriers"), QStringLiteral("C&arriers...")), &QAction::triggered,
            this, [this] { CarriersWindow::showModal(m_window); });

    QMenu *reports = menu(QStringLiteral("mnuReports"), QStringLiteral("&Reports"));
    connect(addItem(reports, QStringLiteral("mnuReportItemsBought"), QStringLiteral("Items &Bought")),
            &QAction::triggered, m_window, &MainWindow::doBuyerReport);
    connect(addItem(reports, QStringLiteral("mnuReportItemsSold"), QStringLiteral("Items &Sold")),
            &QAction::triggered, m_window, &MainWindow::doSellerReport);
    connect(addItem(reports, QStringLiteral("mnuReportsBuyers"), QStringLiteral("Contacts List")),
            &QAction::triggered, m_window, &MainWindow::doBuyerContactReport);
    connect(addItem(reports, QStringLiteral("mnuReportsProfitLoss"), QStringLiteral("Profit and &Loss...")),
            &QAction::triggered, this, [this] {
                trapped([&] {
                    // Profit and Loss is modeless and runs the report later through this callback,
                    // so the callback too checks that the window still exists.
                    ProfitLossWindow::showModeless(m_window, [window = QPointer<MainWindow>(m_window)] {
                        if (window)
                            window->doProfitLossReport();
                    });
                });
            });
    connect(addItem(reports, QStringLiteral("mnuReportsTaxExport"), QStringLiteral("&Tax Export...")),
            &QAction::triggered, this, [this] { TaxExportWindow::showModal(m_window); });
    connect(addItem(reports, QStringLiteral("mnuReportsInvoices"), QStringLiteral("&Invoices...")),
            &QAction::triggered, this, [this] { InvoicesWindow::showModeless(m_window); });

    QMenu *help = menu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    connect(addItem(help, QStringLiteral("mnuHelpContents"), QStringLiteral("&Users Guide")), &QAction::triggered,
            this, [this] { openDocument(QStringLiteral("usersmanual.htm")); });
    connect(addItem(help, QStringLiteral("mnuBeginnersGuide"), QStringLiteral("&Beginners Guide: Buyer/Seller Tips")),
            &QAction::triggered, this, &Commands::showBeginnersGuide);
    help->addSeparator();
    connect(addItem(help, QStringLiteral("mnuViewRelease"), QStringLiteral("View Release Notes")), &QAction::triggered,
            this, [this] { openDocument(QStringLiteral("release.txt")); });
    connect(addItem(help, QStringLiteral("mnuViewReadme"), QStringLiteral("View &Readme File")), &QAction::triggered,
            this, [this] { openDocument(QStringLiteral("readme.txt")); });
    help->addSeparator();
    connect(addItem(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About Gavelry...")), &QAction::triggered,
            this, [this] { AboutWindow::showModal(m_window); });
}

void Commands::buildToolbar()
{
    QToolBar *toolbar = m_window->addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The key is both the action's object name and what toolbarButtonClicked dispatches on. Icons
    // come from the current style's standard pixmaps, and the buttons show no text.
    struct Button { const char *key; const char *toolTip; QStyle::StandardPixmap icon; };
    const Button buttons[] = {
        {"New", "New Auction Entry", QStyle::SP_FileIcon},
        {"Reports", "Create Reports", QStyle::SP_FileDialogDetailedView},
        {"Properties", "Set User Properties", QStyle::SP_FileDialogInfoView},
        {"Links", "Go to Useful Links", QStyle::SP_DirLinkIcon},
        {"Contacts", "Go To Contacts", QStyle::SP_DirHomeIcon},
    };
    for (const Button &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *button = toolbar->addAction(m_window->style()->standardIcon(b.icon), QString());
        button->setObjectName(key);
        button->setToolTip(QString::fromLatin1(b.toolTip));
        // Each button's lambda captures its own copy of the key.
        connect(button, &QAction::triggered, this, [this, key] { toolbarButtonClicked(key); });
    }
}

void Commands::toolbarButtonClicked(const QString &key)
{
    // An unknown key does nothing. Reports hands ReportOption three callbacks, in the order buyer,
    // contacts, seller.
    if (key == u"New")
        chooseNewAuction();
    else if (key == u"Reports")
        ReportOption::showModal(m_window, {[this] { m_window->doBuyerReport(); },
                                           [this] { m_window->doBuyerContactReport(); },
                                           [this] { m_window->doSellerReport(); }});
    else if (key == u"Properties")
        showPreferencesModal();
    else if (key == u"Links")
        openLinks();
    else if (key == u"Contacts")
        ContactsWindow::open(m_window, m_window->dataSource(5));
}

void Commands::newBuyerAuction()
{
    trapped([&] {
        // Source 2 is the buying list. Without an open record set there is nothing to add a row
        // to, so NoCurrentRecord is raised and trapped reports it.
        const auto rs = m_window->dataSource(2)->recordset();
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        BuyingView view(m_window);
        // The view shares the list's record set, so the row that addNew starts is the one the view
        // edits.
        view.datPrimaryRS()->setRecordset(rs);
        rs->addNew();
        view.exec();
    });
}

void Commands::newSellerAuction()
{
    trapped([&] {
        const auto rs = m_window->dataSource(1)->recordset();
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        SellingView view(m_window);
        view.datPrimaryRS()->setRecordset(rs);
        rs->addNew();
        // Unlike the buying side, the new sale's location box is preset with the user's location.
        view.datPrimaryRS()->preset(view.locationTB, userLocation());
        view.exec();
    });
}

void Commands::chooseNewAuction()
{
    // The chooser only emits the signal for the kind picked, and the slots that File > New uses do
    // the work. The connections end with the stack-allocated chooser.
    NewAuctionOption chooser(m_window);
    connect(&chooser, &NewAuctionOption::newBuyerAuction, this, &Commands::newBuyerAuction);
    connect(&chooser, &NewAuctionOption::newSellerAuction, this, &Commands::newSellerAuction);
    chooser.exec();
}

void Commands::showPreferencesModeless()
{
    // The Edit menu opens the preferences modeless; the toolbar's Properties button goes through
    // showPreferencesModal instead.
    PreferencesDialog::showModeless(m_window);
}

void Commands::openLinks()
{
    // Sources 8 and 9 hold auctionLinks and shippingLinks; their current record sets are handed
    // over.
    LinksWindow::open(m_window, m_window->dataSource(8)->recordset(), m_window->dataSource(9)->recordset());
}

void Commands::showPreferencesModal()
{
    PreferencesDialog::showModal(m_window);
}

void Commands::openDocument(const QString &fileName)
{
    // The name is resolved through AppContext::appFile and opened by the system's shell; failures
    // go through trapped.
    trapped([&] { Platform::instance().shellOpen(AppContext::appFile(fileName), m_window); });
}

void Commands::showBeginnersGuide()
{
    // A RuntimeError here is shown as a plain message with only its description, rather than
    // through trapped.
    try {
        Platform::instance().showHelpContents(AppContext::instance().guideHelpFile, m_window);
    } catch (const RuntimeError &e) {
        showMessage(e.description, MsgIcon::None, MsgButtons::Ok, m_window);
    }
}

} // namespace gavelry
