#include "RecordSource.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Platform.h"

#include <QScopedValueRollback>
#include <QVariant>

#include <algorithm>

namespace gavelry {

RecordSource::RecordSource(QObject *parent)
    : QObject(parent)
{
}

RecordSource::~RecordSource()
{
    if (m_recordset)
        m_recordset->removeListener(this);
}

void RecordSource::refresh()
{
    const auto database = Database::findOpen(m_databaseName);
    if (!database)
        raise(ErrorCode::CannotOpenFile,
              QStringLiteral("The database '%1' is not open.").arg(m_databaseName));
    setRecordset(database->openRecordSet(m_recordSource, m_type));
}

void RecordSource::requery(RecordSet::Requery place)
{
    if (m_recordset)
        m_recordset->requery(place);
    else
        refresh();
}

void RecordSource::setRecordset(std::shared_ptr<RecordSet> recordset)
{
    if (m_recordset) {
        m_recordset->removeListener(this);
        disconnect(m_recordset.get(), nullptr, this, nullptr);
    }
    m_recordset = std::move(recordset);
    if (m_recordset) {
        m_recordset->addListener(this);
        connect(m_recordset.get(), &RecordSet::currentChanged, this, &RecordSource::onCurrentChanged);
        connect(m_recordset.get(), &RecordSet::rowChanged, this, &RecordSource::onRowChanged);
        // Only the current row is ever deleted: its unsaved edits go with it.
        connect(m_recordset.get(), &RecordSet::rowRemoved, this, &RecordSource::updateControls);
    }
    Q_EMIT recordsetChanged();
    onCurrentChanged();
}

void RecordSource::addCompanion(std::unique_ptr<RowCompanion> companion)
{
    companion->load();
    m_companions.push_back(std::move(companion));
}

void RecordSource::bind(QObject *control, const QString &column)
{
    Binding binding;
    binding.control = control;
    binding.column = column;
    const QMetaObject *meta = control->metaObject();
    for (const char *property : {"text", "plainText", "currentText"}) {
        if (meta->indexOfProperty(property) >= 0) {
            binding.property = property;
            break;
        }
    }
    Q_ASSERT_X(!binding.property.isEmpty(), "RecordSource::bind", "control has no text");
    binding.shownText = controlText(binding);
    m_bindings.append(binding);
}

QString RecordSource::controlText(const Binding &binding)
{
    return binding.control ? binding.control->property(binding.property.constData()).toString() : QString();
}

void RecordSource::showInControl(Binding &binding, const QString &text)
{
    if (!binding.control)
        return;
    binding.control->setProperty(binding.property.constData(), text);
    binding.shownText = controlText(binding);
    binding.presetText.reset();
}

void RecordSource::preset(QObject *control, const QString &text)
{
    for (Binding &binding : m_bindings) {
        if (binding.control == control) {
            control->setProperty(binding.property.constData(), text);
            binding.presetText = controlText(binding);
            return;
        }
    }
    Q_ASSERT_X(false, "RecordSource::preset", "control not bound");
}

bool RecordSource::hasCurrentRow() const
{
    return m_recordset && (m_recordset->editMode() == EditMode::Adding || m_recordset->absolutePosition() >= 0);
}

void RecordSource::updateControls()
{
    const bool hasRow = hasCurrentRow();
    for (Binding &binding : m_bindings) {
        QString text;
        if (hasRow) {
            try {
                text = m_recordset->field(binding.column).displayText();
            } catch (const RuntimeError &) {
                // A column the query lacks, or a row gone: the box stays empty.
            }
        }
        showInControl(binding, text);
    }
    if (!m_savingRow) {
        for (const auto &companion : m_companions)
            companion->load();
    }
    Q_EMIT controlsUpdated();
}

QVector<int> RecordSource::dirtyBindings() const
{
    QVector<int> dirty;
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings[i].control && controlText(m_bindings[i]) != m_bindings[i].shownText)
            dirty.append(i);
    }
    return dirty;
}

void RecordSource::discardPendingEdits()
{
    if (m_recordset && m_recordset->editMode() != EditMode::None)
        m_recordset->cancelUpdate();
    updateControls();
}

bool RecordSource::isDirty() const
{
    return !dirtyBindings().isEmpty();
}

bool RecordSource::isEdited() const
{
    if (companionPending())
        return true;
    for (int i : dirtyBindings()) {
        if (controlText(m_bindings[i]) != m_bindings[i].presetText)
            return true;
    }
    return false;
}

void RecordSource::onCurrentChanged()
{
    updateControls();
    Q_EMIT reposition();
}

void RecordSource::onRowChanged(int row)
{
    if (m_recordset && row == m_recordset->absolutePosition())
        updateControls();
}

void RecordSource::recordSetWillAct(RecordAction action)
{
    Q_EMIT validate(action);
    // A row about to be deleted is not saved first; its edits stay in the
    // boxes until the delete has succeeded (onRowRemoved).
    if (action == RecordAction::Delete)
        return;
    // The edits of a deleted row went with it. Another view of the same set
    // (a grid dropping the row's line) may move the cursor off it before
    // this source has emptied its boxes: there is nothing left to save into.
    if (m_recordset && m_recordset->currentDeleted())
        return;
    savePendingEdits(false);
}

void RecordSource::savePendingEdits(bool explicitUpdate)
{
    if (!m_recordset)
        return;
    // Leaving a row or closing writes only when the user changed something;
    // the program's proposals then go with his edits.
    if (!explicitUpdate && !isEdited())
        return;
    const QVector<int> dirty = dirtyBindings();
    const bool adding = m_recordset->editMode() == EditMode::Adding;
    if (dirty.isEmpty() && !(adding && explicitUpdate)) {
        if (!adding)
            saveCompanions();
        return;
    }
    if (!adding) {
        if (m_recordset->absolutePosition() < 0)
            raise(ErrorCode::NoCurrentRecord);
        m_recordset->edit();
    }
    // Every attempt starts from the boxes alone: a failed one leaves no
    // column behind that a box no longer holds.
    m_recordset->clearFields();
    try {
        for (int i : dirty)
            saveControl(m_bindings[i]);
        const QScopedValueRollback saving(m_savingRow, true);
        m_recordset->update();
    } catch (const RuntimeError &) {
        if (m_recordset->editMode() == EditMode::Editing)
            m_recordset->cancelUpdate();
        else
            m_recordset->clearFields();
        throw;
    }
    saveCompanions();
    Q_EMIT rowSaved();
}

// A failed write leaves the companion's change pending: the next save of
// the row tries it again.
void RecordSource::saveCompanions()
{
    if (m_recordset->absolutePosition() < 0)
        return;
    for (const auto &companion : m_companions) {
        if (companion->isPending())
            companion->save();
    }
}

bool RecordSource::companionPending() const
{
    return std::any_of(m_companions.begin(), m_companions.end(),
                       [](const auto &companion) { return companion->isPending(); });
}

// A box whose text does not convert is named as the user knows it, by its
// accessible name (its caption), where the view gave it one.
void RecordSource::saveControl(const Binding &binding)
{
    try {
        m_recordset->setField(binding.column, Value(controlText(binding)));
    } catch (const RuntimeError &e) {
        const QString caption = binding.control ? binding.control->property("accessibleName").toString() : QString();
        if (e.code != ErrorCode::DataConversion || caption.isEmpty())
            throw;
        raiseConversionFailed(caption);
    }
}

void RecordSource::updateRecord()
{
    if (!m_recordset)
        raise(ErrorCode::NoCurrentRecord);
    Q_EMIT validate(RecordAction::Update);
    savePendingEdits(true);
}

void RecordSource::navigate(RecordAction action)
{
    if (!m_recordset)
        return;
    try {
        const int count = m_recordset->recordCount();
        const int position = m_recordset->absolutePosition();
        switch (action) {
        case RecordAction::MoveFirst:
            if (count > 0)
                m_recordset->moveFirst();
            break;
        case RecordAction::MoveLast:
            if (count > 0)
                m_recordset->moveLast();
            break;
        case RecordAction::MoveNext:
            if (m_recordset->editMode() == EditMode::Adding) {
                // Leaving a new row saves what was typed into it; the saved
                // row is the last one and stays current. A new row with
                // nothing typed is dropped and the move goes on from the row
                // that was current before it.
                m_recordset->announce(RecordAction::MoveNext);
                if (m_recordset->editMode() != EditMode::Adding)
                    break;
                m_recordset->cancelUpdate();
            }
            // At the last row the navigator stays there.
            if (m_recordset->recordCount() > 0 && !m_recordset->isLastRow())
                m_recordset->moveNext();
            break;
        case RecordAction::MovePrevious:
            if (count > 0 && position != 0)
                m_recordset->movePrevious();
            if (m_recordset->bof() && count > 0)
                m_recordset->moveFirst();
            break;
        default:
            break;
        }
    } catch (const RuntimeError &e) {
        raiseDataError(e);
    }
}

bool RecordSource::saveBeforeClose()
{
    if (!m_recordset)
        return true;
    try {
        Q_EMIT validate(RecordAction::Unload);
        savePendingEdits(false);
        // Closing a new row the user did not type into stores nothing: he
        // reads Done there as Cancel.
        if (m_recordset->editMode() == EditMode::Adding)
            m_recordset->cancelUpdate();
        return true;
    } catch (const RuntimeError &e) {
        raiseDataError(e);
        return false;
    }
}

void RecordSource::raiseDataError(const RuntimeError &error)
{
    bool showDefault = true;
    Q_EMIT this->error(error.code, error.description, &showDefault);
    if (showDefault)
        showMessage(error.description);
}

} // namespace gavelry
