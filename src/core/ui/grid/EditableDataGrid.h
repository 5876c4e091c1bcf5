#pragma once

#include <QFrame>

class QLabel;
class QTableView;

namespace gavelry {

class EditableRecordSetModel;
class RecordSource;

// An editable grid bound to a record source: a caption bar over a table of
// every column, with record selectors and an empty last line for a new row.
// A cell is edited by typing into it (or F2); a row selected by its record
// selector is deleted with the Delete key. Changes go straight to the table.
//
// A double-click asks for the current row to be opened and never starts an
// editor, so the grid's cells are not edited by a double-click.
class EditableDataGrid : public QFrame
{
    Q_OBJECT
public:
    explicit EditableDataGrid(const QString &caption, QWidget *parent = nullptr);

    void setDataSource(RecordSource *source);
    RecordSource *dataSource() const { return m_source; }
    QString caption() const;
    QTableView *view() const { return m_view; }
    EditableRecordSetModel *model() const { return m_model; }

    // The row of the current cell; -1 when there is none.
    int currentRow() const;
    // Saves the cell editor still open, if any. False when the save failed;
    // the editor then stays open.
    bool saveOpenEdit();
    // Deletes the rows selected by their record selectors.
    void deleteSelectedRows();

Q_SIGNALS:
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_caption;
    QTableView *m_view;
    EditableRecordSetModel *m_model;
    RecordSource *m_source = nullptr;
};

} // namespace gavelry
