#pragma once

#include <QDialog>

class QCalendarWidget;
class QLineEdit;
class QPushButton;

namespace gavelry {

// The family of small calendar windows that fill the detail views' read-only
// date boxes. The date-and-time kind adds a time box; "Done!" checks the
// typed time and writes the short date, a blank and the time exactly as
// typed. The date-only kind writes the short date and always closes.
class DatePicker : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { DateAndTime, DateOnly };

    // Makes the member of the family with this window name (frmOpenCalendar,
    // frmCloseCalendar, frmBuyingPaymentSentCalendar, ...) writing into
    // `target`. Null for an unknown name.
    static DatePicker *create(const QString &windowName, QLineEdit *target, QWidget *parent);

    // Presets the calendar (and time box) from the target box, or today and
    // "12:00 AM" when it is empty. Throws at the first step that fails.
    void preset();

    Kind kind() const { return m_kind; }

    // "Done!"
    void done();

private:
    DatePicker(const QString &windowName, const QString &caption, Kind kind, QLineEdit *target, QWidget *parent);

    Kind m_kind;
    QLineEdit *m_target;
    QCalendarWidget *m_calendar;
    QLineEdit *m_time = nullptr;
    QPushButton *m_done;
};

// Opens the named picker for `target` modally. A failing preset is reported
// and the picker is not shown when `reportPresetFailure` is set; otherwise
// the picker shows with what could be preset.
void openDatePicker(const QString &windowName, QLineEdit *target, QWidget *owner, bool reportPresetFailure = true);

} // namespace gavelry
