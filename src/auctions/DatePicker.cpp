/*
 * Builds the calendar dialogs that fill the detail views' date boxes, each looked up by window
 * name in a fixed table that gives its caption and kind. openDatePicker creates the picker and
 * presets it from the target box's text. It then lets the caller adjust it (for a close,
 * offerZones adds a zone list and a keep-for-site box), runs it modally and deletes it on close.
 * done() writes the result into the target box. With a zone other than local time, it emits
 * zoneChosen with the site's date and time and writes the converted local close in place of the
 * typed text. A bad time or zone keeps the dialog open with a message.
 */
#include "DatePicker.h"
#include "alarms/CloseMoment.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/Platform.h"
#include "core/values/DateText.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gavelry {

namespace {

struct Member
{
    const char *name;
    const char *caption;
    DatePicker::Kind kind;
};

// Open and close pickers take a date and a time. Payment, receipt and shipping pickers take a date
// only.
constexpr Member Family[] = {
    {"frmOpenCalendar", "Open Date", DatePicker::Kind::DateAndTime},
    {"frmCloseCalendar", "Close Date", DatePicker::Kind::DateAndTime},
    {"frmBuyingPaymentSentCalendar", "Payment Sent Date", DatePicker::Kind::DateOnly},
    {"frmBuyingItemReceivedDateCalendar", "Item Received Date", DatePicker::Kind::DateOnly},
    {"frmSellingOpenCalendar", "Open Date", DatePicker::Kind::DateAndTime},
    {"frmSellingCloseCalendar", "Close Date", DatePicker::Kind::DateAndTime},
    {"frmSellingPaymentReceivedCalendar", "Payment Received Date", DatePicker::Kind::DateOnly},
    {"frmSellingItemShippedCalendar", "Item Shipped Date", DatePicker::Kind::DateOnly},
};

// "Local time" is always the first entry of the zone list, and chosenZone reads it as "no zone".
const QString LocalTime = QStringLiteral("Local time");

QDateTime boxValue(const QLineEdit *box)
{
    // Unreadable box text raises TypeMismatch, which preset passes on to its caller.
    const auto value = DateText::parse(box->text());
    if (!value)
        gavelry::raise(ErrorCode::TypeMismatch);
    return *value;
}

} // namespace

DatePicker *DatePicker::create(const QString &windowName, QLineEdit *target, QWidget *parent)
{
    for (const Member &m : Family) {
        if (windowName == QLatin1String(m.name))
            return new DatePicker(windowName, QString::fromLatin1(m.caption), m.kind, target, parent);
    }
    return nullptr;
}

DatePicker::DatePicker(const QString &windowName, const QString &caption, Kind kind, QLineEdit *target,
                       QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_target(target)
    , m_calendar(new QCalendarWidget(this))
    , m_done(new QPushButton(QStringLiteral("Done!"), this))
{
    setObjectName(windowName);
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setGridVisible(true);
    if (windowName == u"frmCloseCalendar")
        m_calendar->setToolTip(QStringLiteral("Click Close Date"));
    m_done->setObjectName(QStringLiteral("Command1"));
    m_done->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_calendar, 0, 0, 1, 3);
    // Date-only pickers have no time box, so m_time stays null; preset and offerZones depend on
    // that.
    if (kind == Kind::DateAndTime) {
        auto *label = new QLabel(QStringLiteral("Time"), this);
        m_time = new QLineEdit(this);
        m_time->setObjectName(QStringLiteral("Text1"));
        label->setBuddy(m_time);
        layout->addWidget(label, 1, 0);
        layout->addWidget(m_time, 1, 1);
    }
    layout->addWidget(m_done, 1, 2);
    // The fixed-size constraint makes the window grow when offerZones adds rows 2 and 3.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_done, &QPushButton::clicked, this, &DatePicker::done);
}

void DatePicker::preset()
{
    // An empty box presets today at midnight. A non-empty box that cannot be read raises instead.
    if (!m_target->text().isEmpty()) {
        const QDateTime value = boxValue(m_target);
        if (m_time)
            m_time->setText(DateText::timeOfDay(value.time()));
        // The date part goes through "mm/dd/yyyy" and is read back as a date.
        const auto date = DateText::parse(DateText::monthDayYear(value.date()));
        if (!date)
            gavelry::raise(ErrorCode::TypeMismatch);
        m_calendar->setSelectedDate(date->date());
    } else {
        m_calendar->setSelectedDate(Clock::today());
        if (m_time)
            m_time->setText(QStringLiteral("12:00 AM"));
    }
}

void DatePicker::done()
{
    const QDate date = m_calendar->selectedDate();
    // An invalid date leaves the box unchanged, but the picker still closes.
    if (m_kind == Kind::DateOnly) {
        if (date.isValid())
            m_target->setText(DateText::shortDate(date));
        accept();
        return;
    }
    // The time is only validated here. The box gets the typed text itself.
    const QString typed = m_time->text();
    const auto time = DateText::parseTime(typed);
    if (!date.isValid() || !time) {
        showMessage(QStringLiteral("Error: Invalid Time"), MsgIcon::None, MsgButtons::Ok, this);
        return;
    }
    // Zones apply only after offerZones has run.
    if (m_zone) {
        const auto zone = chosenZone();
        if (!zone) {
            showMessage(QStringLiteral("Error: Invalid Time Zone"), MsgIcon::None, MsgButtons::Ok, this);
            return;
        }
        // Local time gives an empty Entered, so the signal still fires and tells the caller there
        // is no zone.
        const CloseZones::Entered entered = zone->isEmpty() ? CloseZones::Entered{}
                                                            : CloseZones::Entered{*zone, {date, *time}};
        // The checkbox counts only while it is shown, that is, when a site was given.
        Q_EMIT zoneChosen(entered, !m_siteZone->isHidden() && m_siteZone->isChecked());
        if (entered.isZoned()) {
            // The site's date and time are converted to the local zone and written in place of the
            // typed text.
            m_target->setText(DateText::generalDate(CloseZones::localClose(entered, CloseMoment::zone({}))));
            accept();
            return;
        }
    }
    // For local time, the box gets the short date, a blank, and the time exactly as typed, such as
    // "9:30 pm".
    m_target->setText(DateText::shortDate(date) + u' ' + typed);
    accept();
}

void DatePicker::offerZones(const QString &site, const QString &siteZone, const CloseZones::Entered &entered)
{
    // Zones need the time box, so only date-and-time pickers can offer them.
    Q_ASSERT(m_time);
    m_zone = new QComboBox(this);
    m_zone->setObjectName(QStringLiteral("cboCloseZone"));
    m_zone->setEditable(true);
    // With NoInsert, typed text is never added to the list, so chosenZone must find it among the
    // existing items.
    m_zone->setInsertPolicy(QComboBox::NoInsert);
    m_zone->addItem(LocalTime);
    if (!siteZone.isEmpty())
        m_zone->addItem(siteZone);
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        m_zone->addItem(QString::fromLatin1(id));
    // "berlin" finds Europe/Berlin.
    m_zone->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_zone->completer()->setFilterMode(Qt::MatchContains);
    m_zone->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    if (entered.isZoned()) {
        // A stored zone that is not in the list is added, so it can still be selected.
        if (m_zone->findText(entered.zone) < 0)
            m_zone->addItem(entered.zone);
        m_zone->setCurrentIndex(m_zone->findText(entered.zone));
    }

    m_siteZone = new QCheckBox(QStringLiteral("Use this zone for every auction of %1").arg(site), this);
    m_siteZone->setObjectName(QStringLiteral("chkSiteZone"));
    // Without a site there is nothing to keep the zone for.
    m_siteZone->setVisible(!site.isEmpty());

    // This is the constructor's grid. The zone rows go below the calendar and the time row.
    auto *grid = static_cast<QGridLayout *>(layout());
    auto *label = new QLabel(QStringLiteral("Time zone"), this);
    label->setObjectName(QStringLiteral("lblCloseZone"));
    label->setBuddy(m_zone);
    grid->addWidget(label, 2, 0);
    grid->addWidget(m_zone, 2, 1, 1, 2);
    grid->addWidget(m_siteZone, 3, 0, 1, 3);

    // This overrides what preset() put in from the local box text, since openDatePicker runs
    // preset before `prepare`.
    if (entered.isZoned() && entered.siteWall.date.isValid()) {
        m_calendar->setSelectedDate(entered.siteWall.date);
        m_time->setText(DateText::timeOfDay(entered.siteWall.time));
    }
}

std::optional<QString> DatePicker::chosenZone() const
{
    const QString text = m_zone->currentText().trimmed();
    // A blank entry, or "local time" in any case, means local time.
    if (text.isEmpty() || text.compare(LocalTime, Qt::CaseInsensitive) == 0)
        return QString();
    // Case aside, only a zone of the list.
    const int index = m_zone->findText(text, Qt::MatchFixedString);
    // MatchFixedString ignores case, so "europe/berlin" finds Europe/Berlin. Index 0 is "Local
    // time", already handled above, and -1 means the text is unknown.
    if (index <= 0)
        return std::nullopt;
    // The list's spelling is returned, not the typed one.
    return m_zone->itemText(index);
}

void openDatePicker(const QString &windowName, QLineEdit *target, QWidget *owner, bool reportPresetFailure,
                    const std::function<void(DatePicker &)> &prepare)
{
    DatePicker *picker = DatePicker::create(windowName, target, owner);
    if (!picker)
        return;
    // With WA_DeleteOnClose the picker is freed once exec ends.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Preset runs under StepTrap, so an exception it raises is caught.
    StepTrap steps;
    steps.run([&] { picker->preset(); });
    // When reporting, the picker is deleted unseen and the failure is told. Otherwise the failure
    // is dropped and the picker shows with whatever was preset.
    if (steps.failed() && reportPresetFailure) {
        delete picker;
        steps.report();
        return;
    }
    steps.drop();
    if (prepare)
        prepare(*picker);
    picker->exec();
}

} // namespace gavelry
