/*
 * Shows the address book as a read-only table over a RecordSource's record set, with a toolbar
 * that adds, edits, deletes and mails contacts. open keeps one instance in a guarded pointer and
 * hands it the record set. The record source passes its record set to the model, and each model
 * reset selects the first row. Commands read the current row through currentRow, which raises "no
 * current record" when there is none. Each command runs its steps through a StepTrap and reports
 * failures. Activation and the closing of every detail dialog requery the list and reset the
 * column widths.
 */
#include "ContactsWindow.h"
#include "ContactBook.h"
#include "ContactDetail.h"
#include "core/db/RecordSetModel.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"
#include "core/ui/Twips.h"
#include "mail/MailComposer.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace gavelry {

namespace {

// The QPointer clears itself when the window is deleted on close, so the next open makes a new
// window.
QPointer<ContactsWindow> &instance()
{
    static QPointer<ContactsWindow> window;
    return window;
}

// The detail window takes the cells of a row up to this many.
constexpr int MaxDetailCells = 21;
// Widths and margins are in twips and are converted for this window when used.
constexpr int NameWidth = 1500;
constexpr int EmailWidth = 2500;
constexpr int GridWidthMargin = 100;
constexpr int GridHeightMargin = 2000;

} // namespace

ContactsWindow::ContactsWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_data1(new RecordSource(this))
{
    setObjectName(QStringLiteral("frmContacts"));
    setWindowTitle(QStringLiteral("Contacts"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_data1->setObjectName(QStringLiteral("Data1"));
    buildMenu();
    buildToolbar();
    buildGrid();
    resize(640, 440);
}

ContactsWindow *ContactsWindow::open(QWidget *owner, RecordSource *contacts)
{
    // Without a record set the raise is reported and no window is made; the return value is then
    // the existing window or null.
    trapped([&] {
        const auto rs = contacts ? contacts->recordset() : nullptr;
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        if (!instance())
            instance() = new ContactsWindow(owner);
        // The recordsetChanged connection made in buildGrid hands the record set on to the model.
        instance()->m_data1->setRecordset(rs);
        instance()->show();
        instance()->raise();
        instance()->activateWindow();
    });
    return instance();
}

ContactsWindow *ContactsWindow::openInstance()
{
    return instance();
}

void ContactsWindow::buildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction *close = file->addAction(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("mnuClose"));
    connect(close, &QAction::triggered, this, &QWidget::close);
}

void ContactsWindow::buildToolbar()
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button { const char *key; const char *caption; QStyle::StandardPixmap icon; };
    const Button buttons[] = {
        {"tbAdd", "&Add", QStyle::SP_FileIcon},
        {"tbEdit", "&Edit", QStyle::SP_FileDialogDetailedView},
        {"tbDelete", "&Delete", QStyle::SP_TrashIcon},
        {"tbMail", "&Mail", QStyle::SP_DialogOpenButton},
    };
    for (const Button &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *button = toolbar->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.caption));
        button->setObjectName(key);
        // key is captured by value, so each action dispatches its own key.
        connect(button, &QAction::triggered, this, [this, key] { toolbarButtonClicked(key); });
    }
    toolbar->findChild<QAction *>(QStringLiteral("tbMail"))->setToolTip(QStringLiteral("Send mail to this contact"));
}

void ContactsWindow::buildGrid()
{
    setCentralWidget(new QWidget(this));
    m_grid = new QTableView(centralWidget());
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_model = new RecordSetModel(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // A new record set reaches the grid only through this connection; a model reset then runs
    // selectFirstRow.
    connect(m_data1, &RecordSource::recordsetChanged, this, [this] { m_model->setRecordset(m_data1->recordset()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &ContactsWindow::selectFirstRow);
    connect(m_model, &RecordSetModel::readFailed, this,
            [this](int code, const QString &description) { m_data1->raiseDataError(RuntimeError{code, description}); });
    // A double-click keeps Add visible; the toolbar's Edit hides it.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { editContact(false); });
}

void ContactsWindow::toolbarButtonClicked(const QString &key)
{
    if (key == u"tbAdd")
        addContact();
    else if (key == u"tbEdit")
        editContact(true);
    else if (key == u"tbDelete")
        deleteContact();
    else if (key == u"tbMail")
        mailContact();
}

bool ContactsWindow::event(QEvent *event)
{
    // Runs on every activation, including a return from another application.
    if (event->type() == QEvent::WindowActivate)
        refreshList();
    return QMainWindow::event(event);
}

void ContactsWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutGrid();
}

// A window made too small for the margins keeps the grid's last size.
void ContactsWindow::layoutGrid()
{
    // For example, at 15 twips per pixel a 640 by 440 window gives 9600 − 100 = 9500 twips wide
    // and 6600 − 2000 = 4600 twips high for the grid.
    const int width = pixelsToTwips(this->width(), this) - GridWidthMargin;
    const int height = pixelsToTwips(this->height(), this) - GridHeightMargin;
    if (width < 0 || height < 0)
        return;
    m_grid->setGeometry(0, 0, twipsToPixels(width, this), twipsToPixels(height, this));
}

// Activation and the close of a detail window: failures are not reported.
void ContactsWindow::refreshList()
{
    StepTrap steps;
    steps.run([&] { requeryList(); });
    steps.run([&] { sizeColumns(); });
    // drop discards what the steps recorded, so nothing is shown.
    steps.drop();
}

void ContactsWindow::requeryList()
{
    if (!m_data1->recordset())
        gavelry::raise(ErrorCode::NoCurrentRecord);
    m_data1->requery();
    // Repaints the visible cells after the requery.
    m_grid->viewport()->update();
}

void ContactsWindow::sizeColumns()
{
    m_grid->setColumnWidth(0, twipsToPixels(NameWidth, this));
    m_grid->setColumnWidth(1, twipsToPixels(EmailWidth, this));
}

// After every fill the first contact is the current one, so that the
// commands never act on a row the user cannot see selected.
void ContactsWindow::selectFirstRow()
{
    // An empty list leaves no current index, and commands then stop in currentRow.
    if (m_model->rowCount() > 0)
        m_grid->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect
                                                                            | QItemSelectionModel::Rows);
}

int ContactsWindow::currentRow() const
{
    const int row = m_grid->currentIndex().row();
    // row is −1 when nothing is current.
    if (row < 0 || row >= m_model->rowCount())
        gavelry::raise(ErrorCode::NoCurrentRecord);
    return row;
}

QStringList ContactsWindow::currentRowCells() const
{
    const int row = currentRow();
    QStringList cells;
    const auto rs = m_data1->recordset();
    // At most 21 cells are taken; ContactDetail::fill uses only the first nine.
    for (int column = 0; column < qMin(rs->columnCount(), MaxDetailCells); ++column)
        cells << rs->valueAt(row, column).displayText();
    return cells;
}

QString ContactsWindow::currentCell(const QString &column) const
{
    const int row = currentRow();
    const auto rs = m_data1->recordset();
    const int index = rs->fieldIndex(column);
    // A record set without that column raises ItemNotFound rather than reading a bad index.
    if (index < 0)
        gavelry::raise(ErrorCode::ItemNotFound);
    return rs->valueAt(row, index).displayText();
}

void ContactsWindow::showDetail(ContactDetail &detail)
{
    // exec runs a nested event loop in which this window can be closed and deleted, so refreshList
    // runs only if the window still exists.
    QPointer<ContactsWindow> self(this);
    detail.exec();
    if (self)
        refreshList();
}

void ContactsWindow::fillContactDetail(ContactDetail &detail, const QStringList &cells)
{
    detail.fill(cells);
    showDetail(detail);
}

void ContactsWindow::addContact()
{
    // Each dialog is a new stack object, so it starts empty with both buttons; Update is hidden
    // for adding.
    ContactDetail detail(this);
    detail.cmdUpdate->hide();
    showDetail(detail);
}

void ContactsWindow::editContact(bool hideAdd)
{
    StepTrap steps;
    QStringList cells;
    // A missing row is reported and no dialog opens.
    if (!steps.run([&] { cells = currentRowCells(); })) {
        steps.report();
        return;
    }
    ContactDetail detail(this);
    if (hideAdd)
        detail.cmdAdd->hide();
    fillContactDetail(detail, cells);
}

void ContactsWindow::deleteContact()
{
    StepTrap steps;
    QString name;
    if (!steps.run([&] { name = currentCell(QStringLiteral("Name")); })) {
        steps.report();
        return;
    }
    const MsgAnswer answer = showMessage(QStringLiteral("Are you sure you want to remove ") + name + u'?',
                                         MsgIcon::None, MsgButtons::YesNo, this, QStringLiteral("Confirm Delete"));
    if (answer != MsgAnswer::Yes)
        return;
    // The requery runs after the delete, and both outcomes are reported together.
    steps.run([&] { ContactBook::remove(name); });
    steps.run([&] { requeryList(); });
    steps.report();
}

void ContactsWindow::mailContact()
{
    StepTrap steps;
    QString email;
    if (!steps.run([&] { email = currentCell(QStringLiteral("Email")); })) {
        steps.report();
        return;
    }
    MailComposer *composer = MailComposer::instance(mailOwner());
    composer->toTB->setText(email);
    // The sender is filled in from the preferences' e-mail address.
    composer->fromTB->setText(AppContext::instance().preferences->Email.displayText());
    composer->subjectTB->setText(QStringLiteral("<Type Your Subject Here>"));
    composer->show();
    composer->raise();
    composer->activateWindow();
}

// The composer outlives this window: it belongs to the main window.
QWidget *ContactsWindow::mailOwner() const
{
    // Falls back to this window's parent when the main window is not a QWidget or is gone.
    if (auto *main = qobject_cast<QWidget *>(AppContext::instance().mainWindow.data()))
        return main;
    return parentWidget();
}

} // namespace gavelry
