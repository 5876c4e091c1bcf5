#pragma once

#include "alarms/CloseZones.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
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

    // For a buying auction's close, which may be entered as its site shows
    // it: offers "Local time", the zone of `site` (`siteZone`, when it has
    // one) and every zone, presets `entered` (its date and time too, when
    // it has them), and offers to keep the chosen zone for the site. With a
    // zone chosen, "Done!" takes the typed date and time as the site's and
    // writes the local time into the box.
    void offerZones(const QString &site, const QString &siteZone, const CloseZones::Entered &entered);

Q_SIGNALS:
    // "Done!" with zones offered, before the box is written: the close as
    // entered (no zone: local time), and whether the zone is to be the
    // site's for every auction.
    void zoneChosen(const gavelry::CloseZones::Entered &entered, bool forEverySiteAuction);

private:
    DatePicker(const QString &windowName, const QString &caption, Kind kind, QLineEdit *target, QWidget *parent);

    Kind m_kind;
    QLineEdit *m_target;
    QCalendarWidget *m_calendar;
    QLineEdit *m_time = nullptr;
    QPushButton *m_done;
    QComboBox *m_zone = nullptr;
    QCheckBox *m_siteZone = nullptr;

    // The zone typed or picked: empty for local time, none when unknown.
    std::optional<QString> chosenZone() const;
};

// Opens the named picker for `target` modally. A failing preset is reported
// and the picker is not shown when `reportPresetFailure` is set; otherwise
// the picker shows with what could be preset. `prepare` runs after the
// preset, before the picker shows.
void openDatePicker(const QString &windowName, QLineEdit *target, QWidget *owner, bool reportPresetFailure = true,
                    const std::function<void(DatePicker &)> &prepare = {});

} // namespace gavelry
