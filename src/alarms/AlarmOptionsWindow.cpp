/*
 * Edits one buying auction's warnings in a dialog. showValues fills the controls from the caller's
 * minutes and choice plus the auction's buyingAlarms row, and apply writes buying and buyingAlarms
 * in one transaction. The ID travels in the label, so showValues must run before apply. The radio
 * buttons enable or disable the slider and both spin boxes together.
 */
#include "AlarmOptionsWindow.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gavelry {

AlarmOptionsWindow::AlarmOptionsWindow(QWidget *parent)
    : QDialog(parent)
    , m_slider(new QSlider(Qt::Horizontal))
    , m_minutes(new QLabel)
    , m_id(new QLabel)
    , m_enabled(new QRadioButton(QStringLiteral("Enabled")))
    , m_disabled(new QRadioButton(QStringLiteral("Disabled")))
{
    setObjectName(QStringLiteral("frmAlarmOption"));
    setWindowTitle(QStringLiteral("Alarms"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_slider->setObjectName(QStringLiteral("Slider1"));
    // 1 to 60 matches the clamp in showValues and the schedule's longest warning.
    m_slider->setRange(1, 60);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);
    m_slider->setTickInterval(5);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setMinimumWidth(260);

    m_minutes->setObjectName(QStringLiteral("Label4"));
    QFont bold = m_minutes->font();
    bold.setBold(true);
    m_minutes->setFont(bold);
    m_minutes->setStyleSheet(QStringLiteral("color: #800000;"));
    m_minutes->setAlignment(Qt::AlignCenter);

    m_id->setObjectName(QStringLiteral("idLabel"));
    m_id->setStyleSheet(QStringLiteral("color: red;"));
    m_id->setAlignment(Qt::AlignCenter);

    m_enabled->setObjectName(QStringLiteral("Option1"));
    m_disabled->setObjectName(QStringLiteral("Option2"));

    auto *apply = new QPushButton(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("Command1"));
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Command2"));

    auto *frame = new QGroupBox(QStringLiteral("Set Alarms"));
    auto *grid = new QGridLayout(frame);
    grid->addWidget(m_id, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Sound a alarm when there is")), 1, 0, 1, 3);
    grid->addWidget(m_minutes, 2, 0);
    grid->addWidget(m_slider, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("minutes left before this auction closes")), 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Alarm is:")), 4, 0);
    grid->addWidget(m_enabled, 4, 1);
    grid->addWidget(m_disabled, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Warn me again at")), 5, 0);
    for (int i = 0; i < 2; ++i) {
        auto *box = new QSpinBox;
        box->setObjectName(QStringLiteral("spnAlarm%1").arg(i + 2));
        // 0 shows as "off" through the special value text, and apply stores it as NULL; any other
        // value is 1 to 60.
        box->setRange(0, 60);
        box->setSpecialValueText(QStringLiteral("off"));
        box->setSuffix(QStringLiteral(" min"));
        m_further[i] = box;
        grid->addWidget(box, 5, 1 + i);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { m_minutes->setText(QString::number(v)); });
    connect(m_enabled, &QRadioButton::clicked, this, [this] { setArmed(true); });
    connect(m_disabled, &QRadioButton::clicked, this, [this] { setArmed(false); });
    connect(apply, &QPushButton::clicked, this, &AlarmOptionsWindow::apply);
    // Close leaves without saving; Apply saves and keeps the dialog open.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void AlarmOptionsWindow::showValues(const QString &id, int minutes, bool enabled)
{
    // Example: 0 or 75 minutes shows 15, DefaultMinutes.
    m_slider->setValue(minutes >= 1 && minutes <= 60 ? minutes : DefaultMinutes);
    // The label is set directly because setValue emits valueChanged only on a change, so a slider
    // already at that value would leave the label empty or stale.
    m_minutes->setText(QString::number(m_slider->value()));
    m_id->setText(id);
    // Selecting an option runs its click handler: the slider is enabled
    // exactly when the alarm is.
    (enabled ? m_enabled : m_disabled)->setChecked(true);
    // setChecked does not emit clicked, so the enabling is applied here directly.
    setArmed(enabled);
    // Reset to off first, so an ID without a buyingAlarms row, or a failed read, never shows the
    // previous auction's further warnings.
    for (QSpinBox *box : m_further)
        box->setValue(0);
    trapped([&] {
        const auto rs = AppContext::instance().database()->openRecordSet(
            QStringLiteral("SELECT [Alarm2], [Alarm3] FROM buyingAlarms WHERE [ID] = :id"), RecordSetType::Snapshot,
            {{QStringLiteral("id"), Value(id)}});
        if (rs->recordCount() == 0)
            return;
        for (int i = 0; i < 2; ++i) {
            const Value minutes = rs->field(i);
            // NULL shows as off; the spin box clamps stored values to 0..60, so 90 shows as 60.
            m_further[i]->setValue(minutes.isNull() ? 0 : int(minutes.toInt64()));
        }
    });
}

void AlarmOptionsWindow::setArmed(bool armed)
{
    m_slider->setEnabled(armed);
    // Disabled boxes keep their values, and apply still stores them along with the choice.
    for (QSpinBox *box : m_further)
        box->setEnabled(armed);
}

void AlarmOptionsWindow::apply()
{
    trapped([&] {
        const auto database = AppContext::instance().database();
        // The ID is the label's text, as showValues set it.
        const Value id(m_id->text());
        const auto further = [this](int i) {
            // 0, shown as off, is stored as NULL.
            return m_further[i]->value() == 0 ? Value::null() : Value(qint64(m_further[i]->value()));
        };
        // commit is reached only when all three statements succeed; a throw skips it, and trapped
        // handles the error.
        Transaction transaction(database);
        // The slider's minutes are stored even when the alarm is disabled.
        database->execute(
            QStringLiteral("UPDATE buying SET [Alarm] = :alarm, [Alarm Enabled] = :enabled WHERE [ID] = :id"),
            {{QStringLiteral("alarm"), Value(qint64(m_slider->value()))},
             {QStringLiteral("enabled"), Value(m_enabled->isChecked())},
             {QStringLiteral("id"), id}});
        // The row may hold the auction's time zone too: only the warnings
        // change.
        database->execute(QStringLiteral("INSERT OR IGNORE INTO buyingAlarms ([ID]) VALUES (:id)"),
                          {{QStringLiteral("id"), id}});
        database->execute(QStringLiteral("UPDATE buyingAlarms SET [Alarm2] = :a2, [Alarm3] = :a3 WHERE [ID] = :id"),
                          {{QStringLiteral("id"), id}, {QStringLiteral("a2"), further(0)}, {QStringLiteral("a3"), further(1)}});
        transaction.commit();
    });
}

} // namespace gavelry
