#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace gavelry {

// Form2, "Letter Generation": the one place where mail is written and sent.
// Callers fill the boxes, then show it modally (the winner letters) or
// modeless (the contacts list's mail command). One window at a time.
class MailComposer : public QDialog
{
    Q_OBJECT
public:
    // The composer window, made when none is open.
    static MailComposer *instance(QWidget *owner);
    static MailComposer *openInstance();

    QLineEdit *toTB = nullptr;
    QLineEdit *fromTB = nullptr;
    QLineEdit *subjectTB = nullptr;
    QPlainTextEdit *Text1 = nullptr;

private:
    explicit MailComposer(QWidget *parent);
};

} // namespace gavelry
