#pragma once

#include <QLabel>

namespace gavelry {

// A panel of a status bar. Its texts come from elsewhere (a server's reply,
// an error's description) and can be of any length: one that does not fit
// is cut short with an ellipsis and shown whole in the tooltip. Its size
// never depends on the text, so no text can widen the window.
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLabel(QWidget *parent = nullptr);
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as it fits the panel now.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace gavelry
