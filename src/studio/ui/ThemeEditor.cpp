#include "ThemeEditor.h"
#include "ColorButton.h"
#include "CommonDialog.h"
#include "FontSample.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "studio/ThemeImages.h"
#include "studio/ThemeStore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

namespace gavelry {

namespace {

QPointer<ThemeEditor> &instance()
{
    static QPointer<ThemeEditor> editor;
    return editor;
}

// What a new window starts with: a page of plain black text on white, in a
// face every browser has. These are what is stored until the user picks
// something else.
constexpr qint32 White = 0xFFFFFF;
constexpr qint32 Black = 0x000000;
const char *const StartFace = "Arial";
constexpr double StartDescriptionSize = 10;
constexpr double StartTitleSize = 14;

QLabel *caption(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The user cannot type a picture's name, only pick the file. Read-only
// rather than disabled, so that the tool tip still shows.
QLineEdit *pictureBox(const QString &name, const QString &toolTip, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

FontSample *fontSample(const QString &name, const QString &text, const QString &toolTip, double pointSize,
                       QWidget *parent)
{
    auto *sample = new FontSample(text, parent);
    sample->setObjectName(name);
    sample->setToolTip(toolTip);
    sample->setFace(QString::fromLatin1(StartFace));
    sample->setPointSize(pointSize);
    sample->setTextColor(Black);
    return sample;
}

// Qt names a family that more than one foundry makes "P052 [urw]";
// browsers know it only as "P052" and show their default for a face they
// do not know, so the page would not show what the sample did.
QString familyWithoutFoundry(const QString &family)
{
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return QString(family).remove(foundry);
}

FontChoice fontOf(const FontSample *sample)
{
    return FontChoice{sample->face(), sample->isBold(), sample->pointSize()};
}

} // namespace

ThemeEditor::ThemeEditor(QWidget *parent)
    : QDialog(parent)
    , m_aboveDialog(new CommonDialog(QStringLiteral("CommonDialog1"), this))
    , m_belowDialog(new CommonDialog(QStringLiteral("CommonDialog2"), this))
    , m_backgroundDialog(new CommonDialog(QStringLiteral("CommonDialog3"), this))
    , m_descFontDialog(new CommonDialog(QStringLiteral("CommonDialog4"), this))
    , m_titleFontDialog(new CommonDialog(QStringLiteral("CommonDialog5"), this))
    , m_descColorDialog(new CommonDialog(QStringLiteral("CommonDialog6"), this))
    , m_titleColorDialog(new CommonDialog(QStringLiteral("CommonDialog7"), this))
{
    setObjectName(QStringLiteral("frmAddTheme"));
    setWindowTitle(QStringLiteral("Themes"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout();

    // Each dialog first opens on what its control shows.
    m_backgroundDialog->setColor(m_cmdBGColor->faceColor());
    m_descColorDialog->setColor(m_fontL->textColor());
    m_titleColorDialog->setColor(m_titleFontL->textColor());
    m_descFontDialog->setFont(fontOf(m_fontL));
    m_titleFontDialog->setFont(fontOf(m_titleFontL));

    connectHandlers();
    fillThemeList();
}

void ThemeEditor::buildLayout()
{
    auto *frame = new QGroupBox(QStringLiteral("Theme Editor"), this);
    auto *inside = new QVBoxLayout(frame);
    inside->addLayout(buildRows());
    inside->addLayout(buildButtons());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    buildStatusBar(layout);
}

QLayout *ThemeEditor::buildRows()
{
    m_themeCB = new QComboBox(this);
    m_themeCB->setObjectName(QStringLiteral("themeCB"));
    m_themeCB->setToolTip(QStringLiteral("Add/Edit A Theme"));
    m_themeCB->setEditable(true);
    // A typed name is the name of a new theme: Enter does not list it, and
    // no completion turns "Blue" into a stored "Blue Sky".
    m_themeCB->setInsertPolicy(QComboBox::NoInsert);
    m_themeCB->setCompleter(nullptr);
    // A long name must not stretch the window.
    m_themeCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_themeCB->setMinimumContentsLength(24);

    m_cmdBGColor = new ColorButton(QStringLiteral("Set"), White, this);
    m_cmdBGColor->setObjectName(QStringLiteral("cmdBGColor"));
    m_cmdBGColor->setToolTip(QStringLiteral("Background Color"));
    m_cmdBGColor->setAutoDefault(false);

    m_imageAboveTB = pictureBox(QStringLiteral("imageAboveTB"), QStringLiteral("Image Above Auction"), this);
    m_imageBelowTB = pictureBox(QStringLiteral("imageBelowTB"), QStringLiteral("Image Below Auction"), this);
    m_fontL = fontSample(QStringLiteral("fontL"), QStringLiteral("SAMPLE DESCRIPTION FONT"),
                         QStringLiteral("Font For Description"), StartDescriptionSize, this);
    m_titleFontL = fontSample(QStringLiteral("titleFontL"), QStringLiteral("SAMPLE TITLE FONT"),
                              QStringLiteral("Font For Title"), StartTitleSize, this);

    auto *rows = new QGridLayout;
    rows->setColumnStretch(1, 1);
    rows->addWidget(caption(QStringLiteral("Label1"), QStringLiteral("Theme Name"), this), 0, 0);
    rows->addWidget(m_themeCB, 0, 1, 1, 3);
    rows->addWidget(caption(QStringLiteral("Label2"), QStringLiteral("Background Color"), this), 1, 0);
    rows->addWidget(m_cmdBGColor, 1, 1, Qt::AlignLeft);
    rows->addWidget(caption(QStringLiteral("Label3"), QStringLiteral("Image Above"), this), 2, 0);
    rows->addWidget(m_imageAboveTB, 2, 1, 1, 2);
    rows->addWidget(addButton(QStringLiteral("Command1"), QStringLiteral("Browse")), 2, 3);
    rows->addWidget(caption(QStringLiteral("label"), QStringLiteral("Image Below"), this), 3, 0);
    rows->addWidget(m_imageBelowTB, 3, 1, 1, 2);
    rows->addWidget(addButton(QStringLiteral("Command3"), QStringLiteral("Browse")), 3, 3);
    rows->addWidget(caption(QStringLiteral("label43"), QStringLiteral("Description Font"), this), 4, 0);
    rows->addWidget(m_fontL, 4, 1);
    rows->addWidget(addButton(QStringLiteral("Command2"), QStringLiteral("Font")), 4, 2);
    rows->addWidget(addButton(QStringLiteral("Command5"), QStringLiteral("Color")), 4, 3);
    rows->addWidget(caption(QStringLiteral("Label4"), QStringLiteral("Title Font"), this), 5, 0);
    rows->addWidget(m_titleFontL, 5, 1);
    rows->addWidget(addButton(QStringLiteral("Command4"), QStringLiteral("Font")), 5, 2);
    rows->addWidget(addButton(QStringLiteral("Command6"), QStringLiteral("Color")), 5, 3);
    return rows;
}

QLayout *ThemeEditor::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton(QStringLiteral("cmdAddTheme"), QStringLiteral("Add"), QStringLiteral("Add This Theme")));
    buttons->addWidget(
        addButton(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), QStringLiteral("Update This Theme")));
    buttons->addWidget(
        addButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete"), QStringLiteral("Delete This Theme")));
    buttons->addWidget(
        addButton(QStringLiteral("cmdCancel"), QStringLiteral("Done"), QStringLiteral("Leave Theme Editor")));
    return buttons;
}

QPushButton *ThemeEditor::addButton(const QString &name, const QString &caption, const QString &toolTip)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    // Enter in the name box must not press a button.
    button->setAutoDefault(false);
    return button;
}

// The bar's message is its first panel: progress and errors.
void ThemeEditor::buildStatusBar(QLayout *layout)
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    layout->addWidget(m_statusBar);
}

void ThemeEditor::connectHandlers()
{
    const auto button = [this](const char *name) { return findChild<QPushButton *>(QString::fromLatin1(name)); };
    // Only a pick by the user: filling the list chooses nothing.
    connect(m_themeCB, &QComboBox::activated, this, &ThemeEditor::chooseTheme);
    connect(m_cmdBGColor, &QPushButton::clicked, this, &ThemeEditor::pickBackgroundColor);
    connect(button("Command5"), &QPushButton::clicked, this,
            [this] { pickTextColor(m_descColorDialog, m_fontL, &Theme::DescFontColor, false); });
    connect(button("Command6"), &QPushButton::clicked, this,
            [this] { pickTextColor(m_titleColorDialog, m_titleFontL, &Theme::TitleFontColor, true); });
    connect(button("Command2"), &QPushButton::clicked, this, [this] { pickFont(m_descFontDialog, m_fontL, false); });
    connect(button("Command4"), &QPushButton::clicked, this,
            [this] { pickFont(m_titleFontDialog, m_titleFontL, true); });
    connect(button("Command1"), &QPushButton::clicked, this, [this] { pickPicture(m_aboveDialog, m_imageAboveTB); });
    connect(button("Command3"), &QPushButton::clicked, this, [this] { pickPicture(m_belowDialog, m_imageBelowTB); });
    connect(button("cmdAddTheme"), &QPushButton::clicked, this, &ThemeEditor::addClicked);
    connect(button("cmdUpdate"), &QPushButton::clicked, this, &ThemeEditor::updateClicked);
    connect(button("cmdDelete"), &QPushButton::clicked, this, &ThemeEditor::deleteClicked);
    connect(button("cmdCancel"), &QPushButton::clicked, this, &QDialog::close);
}

// The bar repaints at once, so the text shows while a copy keeps the
// event loop waiting.
void ThemeEditor::setStatus(const QString &text)
{
    if (text.isEmpty())
        m_statusBar->clearMessage();
    else
        m_statusBar->showMessage(text);
}

void ThemeEditor::fillThemeList()
{
    StepTrap steps;
    steps.run([&] { m_theme = Theme(); });
    steps.run([&] {
        const QString typed = m_themeCB->currentText();
        m_themeCB->addItems(getThemeNames());
        // Adding to an empty list would show its first name in the box.
        m_themeCB->setCurrentIndex(-1);
        m_themeCB->setEditText(typed);
    });
    steps.report();
}

void ThemeEditor::clearform()
{
    m_imageAboveTB->clear();
    m_imageBelowTB->clear();
    m_aboveDialog->clearFileName();
    m_belowDialog->clearFileName();
}

void ThemeEditor::chooseTheme(int index)
{
    if (m_themeCB->currentText().isEmpty())
        return;
    StepTrap steps;
    steps.run([&] { clearform(); });
    Theme chosen;
    steps.run([&] { chosen = loadTheme(m_themeCB->itemText(index)); });
    // A theme removed meanwhile (or not loaded) has no values to show.
    if (chosen.IsValidTheme)
        fillControls(chosen, steps);
    steps.report();
}

void ThemeEditor::fillControls(const Theme &chosen, StepTrap &steps)
{
    steps.run([&] { m_cmdBGColor->setFaceColor(chosen.BackgroundColor.toInt32()); });
    steps.run([&] { m_imageAboveTB->setText(chosen.ImageTop.toText()); });
    steps.run([&] { m_imageBelowTB->setText(chosen.ImageBottom.toText()); });
    steps.run([&] { m_fontL->setFace(chosen.DescriptionFont.toText()); });
    steps.run([&] { m_fontL->setTextColor(chosen.DescFontColor.toInt32()); });
    steps.run([&] { m_fontL->setPointSize(chosen.DescFontSize.toDouble()); });
    steps.run([&] { m_descFontDialog->setFontName(chosen.DescriptionFont.toText()); });
    steps.run([&] { m_descFontDialog->setFontSize(chosen.DescFontSize.toDouble()); });
    steps.run([&] { m_titleFontL->setTextColor(chosen.TitleFontColor.toInt32()); });
    steps.run([&] { m_titleFontL->setFace(chosen.TitleFont.toText()); });
    steps.run([&] { m_titleFontL->setPointSize(chosen.TitleFontSize.toDouble()); });
    steps.run([&] { m_titleFontDialog->setFontName(chosen.TitleFont.toText()); });
    steps.run([&] { m_titleFontDialog->setFontSize(chosen.TitleFontSize.toDouble()); });
}

// The dialog's colour is applied whether the user confirms or cancels.
void ThemeEditor::pickBackgroundColor()
{
    trapped([&] {
        m_cmdBGColor->setFaceColor(m_backgroundDialog->showColor());
        m_theme.BackgroundColor = Value(m_cmdBGColor->faceColor());
    });
}

void ThemeEditor::pickTextColor(CommonDialog *dialog, FontSample *sample, Value Theme::*property, bool reportFailure)
{
    StepTrap steps;
    steps.run([&] {
        sample->setTextColor(dialog->showColor());
        m_theme.*property = Value(sample->textColor());
    });
    reportFailure ? steps.report() : steps.drop();
}

// The dialog's font is applied whether the user confirms or cancels; a
// value the sample refuses is skipped and the others still apply.
void ThemeEditor::pickFont(CommonDialog *dialog, FontSample *sample, bool reportFailure)
{
    StepTrap steps;
    FontChoice chosen = dialog->font();
    steps.run([&] { chosen = dialog->showFont(); });
    steps.run([&] { sample->setFace(familyWithoutFoundry(chosen.family)); });
    steps.run([&] { sample->setBold(chosen.bold); });
    steps.run([&] { sample->setPointSize(chosen.pointSize); });
    reportFailure ? steps.report() : steps.drop();
}

// A dialog cancelled before any file was picked leaves the box as it was.
void ThemeEditor::pickPicture(CommonDialog *dialog, QLineEdit *box)
{
    StepTrap steps;
    steps.run([&] {
        dialog->showOpen();
        if (!dialog->fileName().isEmpty())
            box->setText(dialog->fileTitle());
    });
    steps.drop();
}

bool ThemeEditor::nameEntered()
{
    if (!m_themeCB->currentText().isEmpty())
        return true;
    showMessage(QStringLiteral("Enter a Theme Name First"), MsgIcon::Information, MsgButtons::Ok, this);
    return false;
}

void ThemeEditor::addClicked()
{
    if (!nameEntered())
        return;
    if (loadTheme(m_themeCB->currentText()).IsValidTheme) {
        showMessage(QStringLiteral("Theme already exists, use Update instead"), MsgIcon::Information, MsgButtons::Ok,
                    this);
        return;
    }
    if (addTheTheme())
        showMessage(QStringLiteral("Theme Added."), MsgIcon::Information, MsgButtons::Ok, this);
    clearform();
}

// The new version replaces the stored one in a single step, after its
// pictures are copied: when anything fails, the old theme stays.
void ThemeEditor::updateClicked()
{
    if (!nameEntered())
        return;
    storeWorkingTheme(&replaceTheme);
}

void ThemeEditor::deleteClicked()
{
    const QString name = m_themeCB->currentText();
    const MsgAnswer answer = showMessage(QStringLiteral("Delete Theme ") + name + u'?', MsgIcon::None,
                                         MsgButtons::YesNo, this, QStringLiteral("Confirm Deletion"));
    if (answer != MsgAnswer::Yes)
        return;
    deleteTheme(name);
    m_themeCB->clear();
    m_themeCB->clearEditText();
    fillThemeList();
    clearform();
}

bool ThemeEditor::addTheTheme()
{
    return storeWorkingTheme(&insertTheme);
}

bool ThemeEditor::storeWorkingTheme(bool (*store)(const Theme &))
{
    const bool built = trapped([&] {
        takePicture(m_imageAboveTB, m_aboveDialog, m_theme.ImageTop);
        takePicture(m_imageBelowTB, m_belowDialog, m_theme.ImageBottom);
        takeControlValues();
    });
    const bool stored = built && store(m_theme);
    if (!stored)
        setStatus(QStringLiteral("Error!"));
    return stored;
}

// An empty box stores no picture: the theme has what the window shows. A
// picked file is copied in and referred to by its name; otherwise the box
// holds the reference of a chosen theme, which is kept as it is.
void ThemeEditor::takePicture(QLineEdit *box, CommonDialog *dialog, Value &picture)
{
    const QString shown = box->text();
    if (shown.isEmpty()) {
        picture = Value();
        return;
    }
    if (dialog->fileName().isEmpty()) {
        picture = Value(shown);
        return;
    }
    picture = Value(ThemeImages::reference(shown));
    setStatus(QStringLiteral("Copying ") + shown);
    ThemeImages::copyIn(dialog->fileName());
    setStatus(QString());
}

void ThemeEditor::takeControlValues()
{
    m_theme.DescriptionFont = Value(m_fontL->face());
    m_theme.DescFontColor = Value(m_fontL->textColor());
    m_theme.DescFontSize = Value(m_fontL->pointSize());
    m_theme.BackgroundColor = Value(m_cmdBGColor->faceColor());
    m_theme.TitleFont = Value(m_titleFontL->face());
    m_theme.TitleFontColor = Value(m_titleFontL->textColor());
    m_theme.TitleFontSize = Value(m_titleFontL->pointSize());
    m_theme.Name = Value(m_themeCB->currentText());
}

ThemeEditor *ThemeEditor::openInstance()
{
    return instance();
}

ThemeEditor *ThemeEditor::showModeless(QWidget *owner)
{
    if (!instance())
        instance() = new ThemeEditor(owner);
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

void ThemeEditor::showModal(QWidget *owner)
{
    if (instance()) {
        showModeless(owner);
        return;
    }
    instance() = new ThemeEditor(owner);
    instance()->exec();
}

} // namespace gavelry
