/*
 * Builds the Auction Studio tab's controls and wires their handlers, which keep the auction's
 * theme name, background colour and picture paths in labels and boxes that the view binds to its
 * record. Choosing a theme, a colour or a picture goes through one shared CommonDialog and a
 * StepTrap that runs each step on its own. Preview reads the boxes into ListingTexts, loads the
 * theme named in themeLBHidden, builds the page, lets the seller confirm the checker's warnings,
 * then writes the page to a file and asks the platform to open it. Until setGeneralBoxes is called
 * the page gets an empty title and ID.
 */
#include "StudioTab.h"
#include "CommonDialog.h"
#include "ThemeEditor.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/ui/PreferencesDialog.h"
#include "studio/ColorValue.h"
#include "studio/ListingChecker.h"
#include "studio/ListingPage.h"
#include "studio/ListingPreview.h"
#include "studio/ThemeStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace gavelry {

namespace {

// A drop-down list sorted as a list box sorts itself: without regard to case.
void sortNames(QStringList &names)
{
    // Case-insensitive order first; names equal but for case fall back to the case-sensitive
    // compare, so the order is strict. Example: "apple", "Banana", "Apple" sort as "Apple",
    // "apple", "Banana", since 'A' sorts before 'a'.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace

StudioTab::StudioTab(QWidget *parent)
    : QWidget(parent)
    , m_commonDialog(new CommonDialog(QStringLiteral("CommonDialog1"), this))
{
    setObjectName(QStringLiteral("AuctionStudio"));
    buildLayout();
}

QPushButton *StudioTab::addButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Not auto-default, so focusing the button does not make it the one Enter presses when the tab
    // sits inside a dialog.
    button->setAutoDefault(false);
    return button;
}

QLabel *StudioTab::addLabel(const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(name);
    return label;
}

void StudioTab::buildLayout()
{
    themeCB = new QComboBox(this);
    themeCB->setObjectName(QStringLiteral("themeCB"));
    themeCB->setEditable(false);
    themeCB->setMinimumContentsLength(20);
    auto *current = addLabel(QStringLiteral("Label28"), QStringLiteral("Current Theme"));
    current->setAlignment(Qt::AlignCenter);
    QFont underlined = current->font();
    underlined.setUnderline(true);
    current->setFont(underlined);
    // Shows the auction's theme name in the highlight colour; chooseTheme writes it and
    // listingPage loads the theme back by it.
    themeLBHidden = addLabel(QStringLiteral("themeLBHidden"), QString());
    themeLBHidden->setAlignment(Qt::AlignCenter);
    themeLBHidden->setForegroundRole(QPalette::Highlight);
    auto *createTheme = addButton(QStringLiteral("Command12"), QStringLiteral("Create New Theme"));

    Command7 = addButton(QStringLiteral("Command7"), QStringLiteral("Set "));
    // Holds the auction's background colour as text; it stays hidden and is read by
    // paintStoredColor and listingTexts.
    bgcolorL = addLabel(QStringLiteral("bgcolorL"), QString());
    bgcolorL->hide();

    auto *descCaption = addLabel(QStringLiteral("Label29"), QStringLiteral("Type your description below.  HTML is OK."));
    descCaption->setAlignment(Qt::AlignCenter);
    descTB = new QPlainTextEdit(QStringLiteral("Item Description"), this);
    descTB->setObjectName(QStringLiteral("descTB"));
    descTB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on rather than typing a tab character into the description.
    descTB->setTabChangesFocus(true);

    image1TB = new QLineEdit(this);
    image1TB->setObjectName(QStringLiteral("image1TB"));
    image2TB = new QLineEdit(this);
    image2TB->setObjectName(QStringLiteral("image2TB"));
    auto *browse1 = addButton(QStringLiteral("Command9"), QStringLiteral("Browse"));
    auto *browse2 = addButton(QStringLiteral("Command8"), QStringLiteral("Browse"));
    // The file titles stay hidden but still feed the listing page through listingTexts;
    // choosePicture writes them.
    imageFileTitle1 = addLabel(QStringLiteral("imageFileTitle1"), QStringLiteral("File Title 1"));
    imageFileTitle1->hide();
    imageFileTitle2 = addLabel(QStringLiteral("imageFileTitle2"), QStringLiteral("File Title 2"));
    imageFileTitle2->hide();

    previewRemoteCB = new QCheckBox(QStringLiteral("Load Remote?"), this);
    previewRemoteCB->setObjectName(QStringLiteral("previewRemoteCB"));
    previewRemoteCB->setToolTip(
        QStringLiteral("Check this to load your images from your image host specified in preferences"));
    auto *previewButton = addButton(QStringLiteral("Command11"), QStringLiteral("Preview "));
    previewButton->setToolTip(QStringLiteral("Shows your auction in your WWW browser"));
    cmdUploadImages = addButton(QStringLiteral("cmdUploadImages"), QStringLiteral("Upload Images"));
    cmdUploadImages->setToolTip(QStringLiteral("Send images to your image host"));
    Command10 = addButton(QStringLiteral("Command10"), QStringLiteral("Start  Auction"));
    Command10->setToolTip(QStringLiteral("Start this auction on Ebay(tm)"));
    footerTB = new QLineEdit(QStringLiteral(" Type footer here"), this);
    footerTB->setObjectName(QStringLiteral("footerTB"));

    auto *themeRow = new QGridLayout;
    themeRow->addWidget(addLabel(QStringLiteral("Label26"), QStringLiteral("Auction Theme")), 0, 0);
    themeRow->addWidget(themeCB, 0, 1);
    themeRow->addWidget(createTheme, 0, 2);
    themeRow->addWidget(current, 1, 0);
    themeRow->addWidget(themeLBHidden, 1, 1);
    themeRow->addWidget(addLabel(QStringLiteral("Label19"), QStringLiteral("Main Background Color")), 2, 0);
    themeRow->addWidget(Command7, 2, 1, Qt::AlignLeft);
    themeRow->setColumnStretch(1, 1);

    auto *pictures = new QGridLayout;
    pictures->addWidget(addLabel(QStringLiteral("Label27"), QStringLiteral("Image 1")), 0, 0);
    pictures->addWidget(image1TB, 0, 1);
    pictures->addWidget(browse1, 0, 2);
    pictures->addWidget(addLabel(QStringLiteral("Label20"), QStringLiteral("Image 2")), 1, 0);
    pictures->addWidget(image2TB, 1, 1);
    pictures->addWidget(browse2, 1, 2);

    auto *actions = new QHBoxLayout;
    actions->addWidget(previewRemoteCB);
    actions->addWidget(previewButton);
    actions->addStretch();
    actions->addWidget(cmdUploadImages);
    actions->addWidget(Command10);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(themeRow);
    layout->addWidget(descCaption);
    layout->addWidget(descTB, 1);
    layout->addLayout(pictures);
    layout->addWidget(footerTB);
    layout->addLayout(actions);

    // A pick by the user, never the list being filled or set by code.
    connect(themeCB, &QComboBox::activated, this, &StudioTab::chooseTheme);
    connect(Command7, &QPushButton::clicked, this, &StudioTab::chooseBackgroundColor);
    // Both Browse buttons share choosePicture and differ only in the box and title label they
    // fill.
    connect(browse1, &QPushButton::clicked, this, [this] { choosePicture(image1TB, imageFileTitle1); });
    connect(browse2, &QPushButton::clicked, this, [this] { choosePicture(image2TB, imageFileTitle2); });
    connect(createTheme, &QPushButton::clicked, this, &StudioTab::createNewTheme);
    connect(previewButton, &QPushButton::clicked, this, &StudioTab::preview);
}

// The boxes are not owned; until this is called both stay null and listingTexts gives an empty
// title and ID.
void StudioTab::setGeneralBoxes(const QLineEdit *titleTB, const QLineEdit *idTB)
{
    m_titleTB = titleTB;
    m_idTB = idTB;
}

void StudioTab::refreshThemeList()
{
    // Clearing first keeps a refresh from listing the names twice.
    themeCB->clear();
    QStringList names = getThemeNames();
    sortNames(names);
    themeCB->addItems(names);
    // The auction's theme is themeLBHidden; the list only offers others.
    themeCB->setCurrentIndex(-1);
}

void StudioTab::paintFace(qint32 color)
{
    QPalette palette = Command7->palette();
    palette.setColor(QPalette::Button, colorFromValue(color));
    Command7->setPalette(palette);
    // Without background auto-fill the Button colour set above may not be painted.
    Command7->setAutoFillBackground(true);
    // Remembered so that faceColor() reports what was painted; it stays empty until the first
    // paint.
    m_faceColor = color;
}

void StudioTab::paintStoredColor()
{
    // chooseBackgroundColor stores the number in decimal: white, 0xFFFFFF, is "16777215" and
    // paints white.
    paintFace(Value(bgcolorL->text()).toInt32());
}

void StudioTab::chooseTheme(int index)
{
    StepTrap steps;
    // Each step runs on its own, so a failing one does not stop the later ones; themeLBHidden
    // still gets the picked name, which loadTheme sets even when no theme was found.
    steps.run([&] { theTheme = loadTheme(themeCB->itemText(index)); });
    steps.run([&] { paintFace(theTheme.BackgroundColor.toInt32()); });
    // The theme's colour replaces the auction's own colour text, which listingTexts then passes on
    // as the page background.
    steps.run([&] { bgcolorL->setText(theTheme.BackgroundColor.toText()); });
    steps.run([&] { themeLBHidden->setText(theTheme.Name.toText()); });
    steps.drop();
}

void StudioTab::chooseBackgroundColor()
{
    StepTrap steps;
    // Cancel gives back the colour the dialog opened on, and that is applied too.
    steps.run([&] { m_commonDialog->showColor(); });
    steps.run([&] { paintFace(m_commonDialog->color()); });
    // Stored as decimal text of the 0x00BBGGRR value: pure red, 0x0000FF, becomes "255".
    steps.run([&] { bgcolorL->setText(QString::number(m_commonDialog->color())); });
    steps.drop();
}

void StudioTab::choosePicture(QLineEdit *pathBox, QLabel *titleLabel)
{
    StepTrap steps;
    // Both pictures share the dialog: it opens on the file last chosen for
    // either, and Cancel applies that file (none yet: the picture is emptied).
    steps.run([&] { m_commonDialog->showOpen(); });
    // The path box gets the full path, the hidden title label only the file name after the last
    // separator.
    steps.run([&] { pathBox->setText(m_commonDialog->fileName()); });
    steps.run([&] { titleLabel->setText(m_commonDialog->fileTitle()); });
    steps.drop();
}

void StudioTab::createNewTheme()
{
    StepTrap steps;
    steps.run([&] { ThemeEditor::showModal(window()); });
    // showModal returns at once when an editor is already open modelessly, so the list may be
    // refreshed before that editor's changes are stored.
    steps.run([&] { refreshThemeList(); });
    steps.drop();
}

ListingTexts StudioTab::listingTexts() const
{
    ListingTexts texts;
    texts.title = m_titleTB ? m_titleTB->text() : QString();
    texts.id = m_idTB ? m_idTB->text() : QString();
    texts.description = descTB->toPlainText();
    texts.image1File = image1TB->text();
    texts.image2File = image2TB->text();
    texts.image1FileTitle = imageFileTitle1->text();
    texts.image2FileTitle = imageFileTitle2->text();
    texts.backgroundColor = bgcolorL->text();
    return texts;
}

void StudioTab::preview()
{
    StepTrap steps;
    // Building failures are collected in steps and told with the rest at the end; a failed build
    // gives an empty page, which is still checked.
    const QString page = listingPage(steps, previewRemoteCB->isChecked());
    if (!confirmListing(page, ListingUse::Preview)) {
        // Going back writes nothing, but any failure from building the page is still told.
        steps.report();
        return;
    }
    const QString file = previewFilePath();
    steps.run([&] { writePreviewFile(file, page); });
    // The browser is asked even when the file could not be written; the
    // failure is told afterwards.
    steps.run([&] { Platform::instance().shellOpen(file, window()); });
    steps.report();
}

bool StudioTab::confirmListing(const QString &page, ListingUse use)
{
    // The checker gets the page and both picture paths as typed; each string it returns becomes
    // one line of the warnings window.
    return ListingWarnings::confirm(window(), checkListing({page, {image1TB->text(), image2TB->text()}}), use);
}

QString StudioTab::listingPage(StepTrap &steps, bool remote)
{
    // The texts are read once, before any step, so every step works from the same snapshot of the
    // boxes.
    const ListingTexts texts = listingTexts();
    Auction auction;
    Theme theme;
    // Optional so that a failed build step leaves it unset and the function returns an empty
    // string.
    std::optional<QString> page;
    // Always the stored theme of the auction, not the one last chosen here.
    steps.run([&] { theme = loadTheme(themeLBHidden->text()); });
    steps.run([&] { auction = listingAuction(texts); });
    steps.run([&] { putListingIntoTheme(theme, texts); });
    steps.run([&] {
        // The callback lets the builder open the preferences dialog modally over this window.
        page = buildListingPage(theme, auction, remote, [this] { PreferencesDialog::showModal(window()); }, window());
    });
    return page.value_or(QString());
}

} // namespace gavelry
