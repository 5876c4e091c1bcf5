#pragma once

#include <QFrame>

class QLabel;
class QMenu;
class QTableView;

namespace gavelry {

class GridCellDelegate;
class RecordSource;
class RecordSetModel;

// A read-only grid bound to a record source: a caption bar over a table of
// every column of the source's rows. Selecting a line moves the source's
// current row, and a move of the row elsewhere selects its line. A
// double-click anywhere in the list (an empty one too) asks for the row to
// be opened.
class DataGrid : public QFrame
{
    Q_OBJECT
public:
    explicit DataGrid(const QString &caption, QWidget *parent = nullptr);

    void setDataSource(RecordSource *source);
    RecordSource *dataSource() const { return m_source; }
    QString caption() const;
    RecordSetModel *model() const { return m_model; }

    // Lets the user select several lines (Ctrl, Shift); the source's
    // current row follows the line clicked last.
    void allowManyRowsSelected();
    // The rows of the selected lines, in list order.
    QList<int> selectedRows() const;
    // The menu a right click on the list opens.
    void setRowMenu(QMenu *menu);

Q_SIGNALS:
    void doubleClicked();
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attachRecordset();
    void sizeColumns();
    void selectCurrentRow();
    void onCurrentRowChanged(int row);

    QLabel *m_caption;
    QTableView *m_view;
    RecordSetModel *m_model;
    GridCellDelegate *m_delegate;
    RecordSource *m_source = nullptr;
    bool m_syncing = false;
    bool m_manyRows = false;
    // Set once the columns were fitted to rows, or the user has widened or
    // narrowed one: from then on the grid leaves the widths alone.
    bool m_columnsFitted = false;
    bool m_sizingColumns = false;
    bool m_sizePending = false;
};

} // namespace gavelry
