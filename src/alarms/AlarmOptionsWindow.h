#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;
class QSlider;

namespace gavelry {

// frmAlarmOption: the minutes before the close at which one buying
// auction's alarm sounds (1 to 60), and whether it is armed.
class AlarmOptionsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AlarmOptionsWindow(QWidget *parent = nullptr);

    // Puts the stored values in: a missing or out-of-range minute count
    // shows as the nearest sensible value, slider and label agreeing.
    void showValues(const QString &id, int minutes, bool enabled);

    // "Apply": stores the slider's minutes and the choice for this ID.
    void apply();

    static constexpr int DefaultMinutes = 15;

private:
    QSlider *m_slider;
    QLabel *m_minutes;
    QLabel *m_id;
    QRadioButton *m_enabled;
    QRadioButton *m_disabled;
};

} // namespace gavelry
