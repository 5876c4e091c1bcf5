#pragma once

#include "RecordSet.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

namespace gavelry {

struct RuntimeError;

// What a view keeps of the current row in a table of its own: saved with
// the row, right after it, and on its own when nothing else of the row
// changed.
class RowCompanion
{
public:
    virtual ~RowCompanion() = default;
    // True while it holds a change not yet saved.
    virtual bool isPending() const = 0;
    // Writes the change for the current row, which is saved.
    virtual void save() = 0;
    // Takes up what belongs to the row the bound controls show again
    // (nothing for a new one); a pending change is given up.
    virtual void load() = 0;
};

// The data control: a record set, the controls bound to its columns and the
// events the views rely on. Non-visual; a navigator bar may show it.
//
// Bound controls are any QObject with a text: a "text" property (line edits,
// labels, hidden ones too), "plainText" (multi-line boxes) or "currentText"
// (editable combo boxes). A control is dirty when its text differs from what
// the record source last put there, whether the user typed it or the view's
// own code set it. Only dirty controls are written, so a box that was merely
// shown never overwrites what another window saved meanwhile.
//
// Saving rules: update-record saves; leaving the row (a move, a new row, a
// requery) and closing save pending edits first. A failing save cancels the
// move or the close and leaves the edits in the boxes.
class RecordSource : public QObject, public RecordSetListener
{
    Q_OBJECT
public:
    explicit RecordSource(QObject *parent = nullptr);
    ~RecordSource() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &path) { m_databaseName = path; }
    QString recordSource() const { return m_recordSource; }
    void setRecordSource(const QString &sqlOrTable) { m_recordSource = sqlOrTable; }
    RecordSetType recordsetType() const { return m_type; }
    void setRecordsetType(RecordSetType type) { m_type = type; }

    // Opens (or re-opens) the record source text on the database that is
    // already open under the database name. Throws on failure.
    void refresh();
    // Re-runs the query of the open set, or opens it when it is not open.
    void requery(RecordSet::Requery place = RecordSet::Requery::FirstRow);

    std::shared_ptr<RecordSet> recordset() const { return m_recordset; }
    void setRecordset(std::shared_ptr<RecordSet> recordset);

    void bind(QObject *control, const QString &column);
    // Keeps `companion` with the rows from now on, beside any other: each
    // keeps what is its own, saved and taken up in the order they were added.
    void addCompanion(std::unique_ptr<RowCompanion> companion);
    // Puts a text the program proposes into a bound control (a default
    // amount, the user's location). It is written with the row like a typed
    // text, but on its own it is no reason to write: a row the user did not
    // type into is left as it was when he leaves it, and a new one is not
    // stored. Showing a row again takes the proposal back.
    void preset(QObject *control, const QString &text);
    // Saves the bound controls into the current row (insert for a new row).
    void updateRecord();
    // Puts the current row's values back into the bound controls.
    void updateControls();
    // True when the boxes show a row: a saved one or one being added.
    bool hasCurrentRow() const;
    bool isDirty() const;
    // True when a bound control holds something other than what the record
    // source or a preset put there.
    bool isEdited() const;
    // Gives up the edits still in the boxes (a new row is dropped) and shows
    // the current row again.
    void discardPendingEdits();

    // The navigator's buttons. Errors go to the error event.
    void navigate(RecordAction action);
    // Saves pending edits before the owning view closes. Returns false
    // (after the error event) when the save failed and the close must stop.
    bool saveBeforeClose();
    // Raises the error event; unless a handler suppresses it, shows the
    // engine's description.
    void raiseDataError(const RuntimeError &error);

Q_SIGNALS:
    void validate(gavelry::RecordAction action);
    void reposition();
    // Set *showDefault to false to suppress the record source's own message.
    void error(int code, const QString &description, bool *showDefault);
    void recordsetChanged();
    // The bound controls show the current row again (or nothing, without
    // one): for what a view derives from the row and shows beside them.
    void controlsUpdated();
    // The bound controls' edits were just written into the current row
    // (and its companion saved): for what follows from the values the row
    // now holds. Not for a save that wrote nothing.
    void rowSaved();

private:
    struct Binding
    {
        QPointer<QObject> control;
        QByteArray property;
        QString column;
        QString shownText;
        // The program's proposal (preset()) while the control shows it.
        std::optional<QString> presetText;
    };

    void recordSetWillAct(RecordAction action) override;
    void savePendingEdits(bool explicitUpdate);
    void saveCompanions();
    bool companionPending() const;
    void saveControl(const Binding &binding);
    QVector<int> dirtyBindings() const;
    void onCurrentChanged();
    void onRowChanged(int row);
    static QString controlText(const Binding &binding);
    void showInControl(Binding &binding, const QString &text);

    QString m_databaseName;
    QString m_recordSource;
    RecordSetType m_type = RecordSetType::Dynaset;
    std::shared_ptr<RecordSet> m_recordset;
    QVector<Binding> m_bindings;
    std::vector<std::unique_ptr<RowCompanion>> m_companions;
    // The row's own write is under way: showing it again must not make the
    // companion give up what it is about to save.
    bool m_savingRow = false;
};

} // namespace gavelry
