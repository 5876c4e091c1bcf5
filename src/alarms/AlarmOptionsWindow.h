#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace gavelry {

// frmAlarmOption: the minutes before the close at which one buying
// auction's alarm sounds (1 to 60), and whether it is armed. Below, up to
// two further warnings (spnAlarm2, spnAlarm3; "off" or 1 to 60 minutes),
// kept in buyingAlarms beside the auction.
class AlarmOptionsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AlarmOptionsWindow(QWidget *parent = nullptr);

    // Puts the stored values in: a missing or out-of-range minute count
    // shows as the nearest sensible value, slider and label agreeing. The
    // further warnings are read for this ID.
    void showValues(const QString &id, int minutes, bool enabled);

    // "Apply": stores the slider's minutes, the choice and the further
    // warnings for this ID, together.
    void apply();

    static constexpr int DefaultMinutes = 15;

private:
    void setArmed(bool armed);

    QSlider *m_slider;
    QLabel *m_minutes;
    QLabel *m_id;
    QRadioButton *m_enabled;
    QRadioButton *m_disabled;
    QSpinBox *m_further[2];
};

} // namespace gavelry
