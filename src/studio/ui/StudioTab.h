#pragma once

#include "ListingWarnings.h"
#include "studio/Theme.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gavelry {

class CommonDialog;
class StepTrap;
struct ListingTexts;

// The selling view's "Auction Studio" tab: the auction's theme, its own
// background colour, its description and two pictures, and the preview of
// the listing page in the browser. The bound controls belong to the view's
// record source; the view binds them.
class StudioTab : public QWidget
{
    Q_OBJECT
public:
    explicit StudioTab(QWidget *parent = nullptr);

    // The item title and ID of the view's "General" tab, which the page shows.
    void setGeneralBoxes(const QLineEdit *titleTB, const QLineEdit *idTB);

    // Lists every stored theme, sorted; selects none.
    void refreshThemeList();
    // Paints the colour button in the colour bgcolorL holds. Throws when the
    // label holds no colour number.
    void paintStoredColor();
    // The colour the button's face shows, if it was painted.
    std::optional<qint32> faceColor() const { return m_faceColor; }

    // The handlers.
    void chooseTheme(int index);
    void chooseBackgroundColor();
    void choosePicture(QLineEdit *pathBox, QLabel *titleLabel);
    void createNewTheme();
    void preview();

    // The auction's listing page built from the boxes in the auction's
    // stored theme, each step on its own in `steps`; empty when building
    // failed.
    QString listingPage(StepTrap &steps, bool remote);
    // Checks the page with the pictures of the boxes and shows what auction
    // sites would refuse; true when there was nothing or the seller chose to
    // go on.
    bool confirmListing(const QString &page, ListingUse use);

    // The theme last chosen here.
    Theme theTheme;

    // Unbound.
    QComboBox *themeCB;
    QCheckBox *previewRemoteCB;
    QLineEdit *footerTB;
    QPushButton *Command7;
    // "Upload Images" and "Start  Auction": the selling view handles them.
    QPushButton *cmdUploadImages;
    QPushButton *Command10;
    // Bound.
    QLabel *themeLBHidden;
    QLabel *bgcolorL;
    QPlainTextEdit *descTB;
    QLineEdit *image1TB;
    QLineEdit *image2TB;
    QLabel *imageFileTitle1;
    QLabel *imageFileTitle2;

private:
    void buildLayout();
    void paintFace(qint32 color);
    ListingTexts listingTexts() const;
    QPushButton *addButton(const QString &name, const QString &caption);
    QLabel *addLabel(const QString &name, const QString &caption);

    const QLineEdit *m_titleTB = nullptr;
    const QLineEdit *m_idTB = nullptr;
    std::optional<qint32> m_faceColor;
    // CommonDialog1: one dialog for the colour and both pictures, keeping
    // the colour and the file last chosen as long as the view is open.
    CommonDialog *m_commonDialog;
};

} // namespace gavelry
