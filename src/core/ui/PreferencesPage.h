#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace gavelry {

// A page of frmPreferences that another part of the program adds (the
// preferences window knows nothing of, say, the alarms): it fills itself
// from the userinfo row when the window opens and saves itself with the
// rest when the user presses "Update".
class PreferencesPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The tab's caption.
    virtual QString title() const = 0;
    // Fills the page from the userinfo row; throws what the engine throws.
    virtual void load() = 0;
    // Writes the page, inside the transaction that saves the whole window;
    // throws what the engine throws, which rolls all of it back.
    virtual void save() = 0;
    // The window's save has been committed.
    virtual void saved() {}
};

// Makes a new page for a window that is opening.
using PreferencesPageMaker = std::function<PreferencesPage *()>;

} // namespace gavelry
