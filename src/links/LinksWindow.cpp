/*
 * Shows two editable grids bound, through two record sources, to record sets the caller hands in,
 * in a modal dialog. open builds the dialog on the stack, binds the sets and runs exec, so the
 * dialog is gone once open returns. A double click passes the current row's URL field to the
 * platform shell. The grids are placed by hand rather than by a layout: an event filter on the
 * area below the menu bar recomputes their geometry in twips whenever that area is resized.
 */
#include "LinksWindow.h"
#include "core/db/EditableRecordSetModel.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/ui/grid/EditableDataGrid.h"
#include "core/ui/Twips.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// All three are in twips: the grids' left offset, the width taken off the area's width, and the
// gap between the two grids.
constexpr int GridLeft = 100;
constexpr int GridWidthMargin = 300;
constexpr int GridGap = 100;

} // namespace

LinksWindow::LinksWindow(QWidget *parent)
    : QDialog(parent)
    , Data1(new RecordSource(this))
    , Data2(new RecordSource(this))
    , m_area(new QWidget(this))
{
    setObjectName(QStringLiteral("frmLinks"));
    setWindowTitle(QStringLiteral("Useful Links"));
    Data1->setObjectName(QStringLiteral("Data1"));
    Data2->setObjectName(QStringLiteral("Data2"));

    auto *bar = new QMenuBar(this);
    QAction *exit = bar->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(m_area);

    // The grids sit in m_area without a layout; layoutGrids alone sizes them.
    DBGrid1 = new EditableDataGrid(QStringLiteral("Online Auction Sites (Double Click to Go!)"), m_area);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(Data1);
    DBGrid2 = new EditableDataGrid(QStringLiteral("Shipping Links (Double Click to Go!)"), m_area);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(Data2);
    // Each lambda passes its own grid, so one openLink serves both lists.
    connect(DBGrid1, &EditableDataGrid::doubleClicked, this, [this] { openLink(DBGrid1); });
    connect(DBGrid2, &EditableDataGrid::doubleClicked, this, [this] { openLink(DBGrid2); });

    m_area->installEventFilter(this);
    resize(720, 520);
}

void LinksWindow::open(QWidget *mainWindow, const std::shared_ptr<RecordSet> &auctionSites,
                       const std::shared_ptr<RecordSet> &shipping)
{
    trapped([&] {
        // A missing record set raises NoCurrentRecord, which trapped reports, and no window opens.
        if (!auctionSites || !shipping)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        // A stack object with no delete-on-close: exec blocks until the dialog closes and the
        // object dies at the end of this lambda.
        LinksWindow window(mainWindow);
        window.Data1->setRecordset(auctionSites);
        window.Data2->setRecordset(shipping);
        window.exec();
    });
}

void LinksWindow::reject()
{
    // Both saves run before the test, so the second grid is saved even when the first save fails.
    const bool saved1 = DBGrid1->saveOpenEdit();
    const bool saved2 = DBGrid2->saveOpenEdit();
    if (saved1 && saved2)
        QDialog::reject();
}

// The row's address goes to the shell as it is. A row without one (the new
// line too) is told plainly: the shell would silently do nothing with it.
void LinksWindow::openLink(EditableDataGrid *grid)
{
    trapped([&] {
        // No record set or no current row raises NoCurrentRecord.
        const auto rs = grid->dataSource()->recordset();
        const int row = grid->currentRow();
        if (!rs || row < 0)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        QString url;
        // The new-row line has no record behind it, so url stays empty and the message below is
        // shown.
        if (!grid->model()->isNewRowLine(row)) {
            const int column = rs->fieldIndex(QStringLiteral("URL"));
            // A record set without a URL field raises ItemNotFound.
            if (column < 0)
                gavelry::raise(ErrorCode::ItemNotFound);
            // Trimming means a value of only spaces counts as no URL.
            url = rs->valueAt(row, column).displayText().trimmed();
        }
        if (url.isEmpty()) {
            showMessage(QStringLiteral("This link has no URL to open."), MsgIcon::Exclamation, MsgButtons::Ok, this);
            return;
        }
        Platform::instance().shellOpen(url, this);
    });
}

bool LinksWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the grid area trigger a layout; the event still goes on to the base filter.
    if (watched == m_area && event->type() == QEvent::Resize)
        layoutGrids();
    return QDialog::eventFilter(watched, event);
}

// The first grid takes the upper half, the second the rest below a gap; a
// window too small for the margins keeps the last sizes.
void LinksWindow::layoutGrids()
{
    // If the conversion is 15 twips per pixel, a 600 by 400 pixel area gives width 9000 - 300 =
    // 8700 and half 3000; the first grid is then 3000 twips high, and the second starts at 3100
    // and is 2900 high.
    const int width = pixelsToTwips(m_area->width(), this) - GridWidthMargin;
    const int half = pixelsToTwips(m_area->height(), this) / 2;
    // The area must be at least 300 twips wide and 200 twips high before anything moves.
    if (width < 0 || half - GridGap < 0)
        return;
    const auto px = [this](int twips) { return twipsToPixels(twips, this); };
    DBGrid1->setGeometry(px(GridLeft), 0, px(width), px(half));
    DBGrid2->setGeometry(px(GridLeft), px(half + GridGap), px(width), px(half - GridGap));
}

} // namespace gavelry
