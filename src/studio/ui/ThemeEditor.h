#pragma once

#include "studio/Theme.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace gavelry {

class ColorButton;
class CommonDialog;
class FontSample;
class StepTrap;

// frmAddTheme: creates, replaces and deletes listing-page themes. There is
// only ever one such window: modeless from the main menu, modal from the
// studio tab's "Create New Theme".
//
// The window owns one working theme, which Add and Update fill from the
// controls and store. Pictures picked with Browse are copied into the theme
// images folder when the theme is stored.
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

    // Empties the two picture boxes and forgets the two picked files.
    void clearform();
    // Fills the working theme from the controls, copies newly picked
    // pictures and inserts the theme. True when the row was stored.
    bool addTheTheme();

private:
    explicit ThemeEditor(QWidget *parent);
    void buildLayout();
    QLayout *buildRows();
    QLayout *buildButtons();
    QPushButton *addButton(const QString &name, const QString &caption, const QString &toolTip = QString());
    void buildStatusBar(QLayout *layout);
    void connectHandlers();
    void setStatus(const QString &text);

    void fillThemeList();
    void chooseTheme(int index);
    void fillControls(const Theme &chosen, StepTrap &steps);

    void pickBackgroundColor();
    void pickTextColor(CommonDialog *dialog, FontSample *sample, Value Theme::*property, bool reportFailure);
    void pickFont(CommonDialog *dialog, FontSample *sample, bool reportFailure);
    void pickPicture(CommonDialog *dialog, QLineEdit *box);

    void addClicked();
    void updateClicked();
    void deleteClicked();
    bool storeWorkingTheme(bool (*store)(const Theme &));
    void takePicture(QLineEdit *box, CommonDialog *dialog, Value &picture);
    void takeControlValues();
    bool nameEntered();

    Theme m_theme;
    QComboBox *m_themeCB = nullptr;
    ColorButton *m_cmdBGColor = nullptr;
    QLineEdit *m_imageAboveTB = nullptr;
    QLineEdit *m_imageBelowTB = nullptr;
    FontSample *m_fontL = nullptr;
    FontSample *m_titleFontL = nullptr;
    QStatusBar *m_statusBar = nullptr;
    CommonDialog *m_aboveDialog;        // CommonDialog1
    CommonDialog *m_belowDialog;        // CommonDialog2
    CommonDialog *m_backgroundDialog;   // CommonDialog3
    CommonDialog *m_descFontDialog;     // CommonDialog4
    CommonDialog *m_titleFontDialog;    // CommonDialog5
    CommonDialog *m_descColorDialog;    // CommonDialog6
    CommonDialog *m_titleColorDialog;   // CommonDialog7
};

} // namespace gavelry
