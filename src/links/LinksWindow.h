#pragma once

#include <QDialog>

#include <memory>

namespace gavelry {

class EditableDataGrid;
class RecordSet;
class RecordSource;

// frmLinks, "Useful Links": the auction sites and the shipping services the
// user keeps, in two editable grids; a double-click opens a row's address.
// Shown modally; what was typed into a cell still being edited is saved when
// the window closes.
class LinksWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LinksWindow(QWidget *parent = nullptr);

    // Binds the two lists to the main window's link record sets (Data8 and
    // Data9, so that an edit shows there at once) and shows the window
    // modally. Failures are reported.
    static void open(QWidget *mainWindow, const std::shared_ptr<RecordSet> &auctionSites,
                     const std::shared_ptr<RecordSet> &shipping);

    RecordSource *Data1;
    RecordSource *Data2;
    EditableDataGrid *DBGrid1;
    EditableDataGrid *DBGrid2;

    // Every way of closing comes here: the open edits are saved first, and
    // a failed save keeps the window open.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openLink(EditableDataGrid *grid);
    void layoutGrids();

    QWidget *m_area;
};

} // namespace gavelry
