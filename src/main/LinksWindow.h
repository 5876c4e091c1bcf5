#pragma once

#include <QDialog>

namespace gavelry {

class EditableDataGrid;
class MainWindow;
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

    // Binds the two lists to the main window's link record sets and shows
    // the window modally. Failures are reported.
    static void open(MainWindow *mainWindow);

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
