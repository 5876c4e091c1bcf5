#pragma once

#include <QDialog>

namespace gavelry {

// frmAddTheme: creates, replaces and deletes listing-page themes. There is
// only ever one such window: modeless from the main menu, modal from the
// studio tab's "Create New Theme".
class ThemeEditor : public QDialog
{
    Q_OBJECT
public:
    // Opens the one window modeless (or brings it forward).
    static ThemeEditor *showModeless(QWidget *owner);
    // Opens it modally and returns when it closes; when it is already open
    // modeless it is brought forward instead, since one window cannot be both.
    static void showModal(QWidget *owner);
    static ThemeEditor *openInstance();

private:
    explicit ThemeEditor(QWidget *parent);
};

} // namespace gavelry
