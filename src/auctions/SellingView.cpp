/*
 * Builds the seller detail dialog from three parts. A strip of buttons sits above a tab widget
 * with General, Notes and Auction Studio pages. A status bar below has two panels for upload and
 * listing progress. Every box is bound to a column of the navigator's record source, so it follows
 * the row shared with the main window list. Two companions added to that source save and load the
 * sale's costs and tracking number with the row. Listing submission and image upload run through
 * SellFormFetch and ImageUpload, one at a time each, and both are aborted when the view is hidden
 * other than by minimising.
 */
#include "SellingView.h"
#include "Carriers.h"
#include "DatePicker.h"
#include "LetterComposer.h"
#include "SaleCostsCompanion.h"
#include "SaleNetPanel.h"
#include "TrackingCompanion.h"
#include "UserLocation.h"
#include "contacts/ContactRecorder.h"
#include "core/db/Database.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/settings/ImageHostSecurity.h"
#include "core/settings/SecretColumns.h"
#include "core/ui/DataNavigator.h"
#include "core/ui/PreferencesDialog.h"
#include "core/ui/StatusLabel.h"
#include "money/MoneySettings.h"
#include "money/SaleCostsWindow.h"
#include "studio/ImageUpload.h"
#include "studio/SellFormFetch.h"
#include "studio/ThemeStore.h"
#include "studio/ui/StudioTab.h"

#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// One row of a framed group: label, optional "$", box.
void addRow(QGridLayout *grid, const QString &label, QWidget *field, bool dollar = false)
{
    const int row = grid->rowCount();
    // Messages about the box name it by its caption.
    field->setAccessibleName(label.trimmed());
    grid->addWidget(new QLabel(label), row, 0);
    // The "$" takes its own column, so boxes line up in the third column whether or not they carry
    // one.
    if (dollar)
        grid->addWidget(new QLabel(QStringLiteral("$")), row, 1);
    grid->addWidget(field, row, 2);
}

// An amount box as typed, read as the row will read it; empty is nought,
// as Update saves it.
std::optional<Money> typedAmount(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    // Blank text is a zero amount. Otherwise the current locale decides how separators are read,
    // and what Money::parse cannot read gives no amount, which showNet shows as no net.
    return text.isEmpty() ? Money() : Money::parse(text, QLocale());
}

QDate typedDate(const QLineEdit *box)
{
    // Text that is not a wall-clock date gives a null QDate.
    const auto dateTime = DateText::parseWallClock(box->text());
    return dateTime ? dateTime->date : QDate();
}

} // namespace

SellingView::SellingView(QWidget *parent)
    : DetailView(parent)
    , m_studio(new StudioTab(this))
{
    setObjectName(QStringLiteral("frmselling"));
    setWindowTitle(QStringLiteral("Seller Detail"));
    // A resizable window with system menu, minimise, maximise and close buttons, plus a size grip.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // The order of these calls matters. bindBoxes needs every box to exist, and showTotalIn needs
    // totalL. addSaleCosts and addTracking append to the Money and Dates grids built here.
    buildLayout();
    bindBoxes();
    showTotalIn(totalL, QStringLiteral("Sold Price"));
    addSaleCosts();
    addTracking();
    // Runs last, on a fully built view.
    load();
}

void SellingView::buildLayout()
{
    auto *cmdAdd = addButton(QStringLiteral("cmdAdd"), QStringLiteral("&New"), QStringLiteral("Create Seller Item"));
    auto *cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), QStringLiteral("Delete This Record"));
    auto *cmdUpdate = addButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), QStringLiteral("Update This Record"));
    auto *cmdClose = addButton(QStringLiteral("cmdClose"), QStringLiteral("&Done"), QStringLiteral("Leave This Screen"));
    auto *letter = addButton(QStringLiteral("Command6"), QStringLiteral("Generate Winning Letter"), QString());
    cmdAdd->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    cmdDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdUpdate->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto *strip = new QHBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdDelete, cmdUpdate, cmdClose})
        strip->addWidget(b);
    strip->addStretch();
    strip->addWidget(letter);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildGeneralTab(), QStringLiteral("General"));
    SSTab1->addTab(buildNotesTab(), QStringLiteral("Notes"));
    SSTab1->addTab(m_studio, QStringLiteral("Auction Studio"));
    // Hands the studio the title and ID boxes, which buildGeneralTab has just created.
    m_studio->setGeneralBoxes(titleTB, idTB);

    // Its first two panels carry the progress of the upload and of the
    // listing submission.
    status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("status"));
    status->setSizeGripEnabled(false);
    // The panels are named Panel1 and Panel2; showStatus finds them by those names.
    for (const char *panel : {"Panel1", "Panel2"}) {
        auto *label = new StatusLabel(status);
        label->setObjectName(QString::fromLatin1(panel));
        status->addWidget(label, 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addWidget(SSTab1, 1);
    layout->addWidget(status);

    connect(cmdAdd, &QPushButton::clicked, this, &SellingView::newRecord);
    connect(cmdDelete, &QPushButton::clicked, this, &SellingView::deleteRecord);
    connect(cmdUpdate, &QPushButton::clicked, this, &SellingView::updateRecord);
    // A dialog's close() goes through reject(). Done therefore saves pending edits through
    // DetailView and does nothing while an upload runs; it is also disabled then.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        Platform::instance().setBusyPointer(false);
        close();
    });
    connect(letter, &QPushButton::clicked, this, &SellingView::generateWinningLetter);

    m_sellForm = new SellFormFetch(this);
    connect(m_studio->Command10, &QPushButton::clicked, this, &SellingView::startAuction);
    connect(m_sellForm, &SellFormFetch::statusText, this, &SellingView::showStatus);
    // One fetch at a time: two would mix their documents.
    connect(m_sellForm, &SellFormFetch::runningChanged, m_studio->Command10,
            [this](bool running) { m_studio->Command10->setEnabled(!running); });

    m_upload = new ImageUpload(this);
    connect(m_studio->cmdUploadImages, &QPushButton::clicked, this, &SellingView::uploadImages);
    connect(m_upload, &ImageUpload::statusText, this, &SellingView::showStatus);
    // While an upload runs, both the upload button and Done are disabled.
    connect(m_upload, &ImageUpload::runningChanged, this, [this, cmdClose](bool running) {
        m_studio->cmdUploadImages->setEnabled(!running);
        cmdClose->setEnabled(!running);
    });
}

QWidget *SellingView::buildGeneralTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("General"));

    idTB = box(QStringLiteral("idTB"), page);
    linkTB = box(QStringLiteral("linkTB"), page);
    titleTB = box(QStringLiteral("titleTB"), page);
    // Titles longer than 50 characters cannot be typed.
    titleTB->setMaxLength(50);
    locationTB = box(QStringLiteral("locationTB"), page);
    buyerNameTB = box(QStringLiteral("buyerNameTB"), page);
    buyerEmailTB = box(QStringLiteral("buyerEmailTB"), page);
    Text7 = box(QStringLiteral("Text7"), page);
    auto *go = addButton(QStringLiteral("Command3"), QStringLiteral("GO"), QStringLiteral("Click to Go To Auction"));
    auto *linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(linkTB);
    linkRow->addWidget(go);
    // The link box and GO share one cell of the Item grid through this plain container.
    auto *linkField = new QWidget(page);
    linkField->setLayout(linkRow);

    auto *itemFrame = new QGroupBox(QStringLiteral("Item and Buyer"), page);
    auto *item = new QGridLayout(itemFrame);
    addRow(item, QStringLiteral("ID"), idTB);
    addRow(item, QStringLiteral("HyperLink"), linkField);
    addRow(item, QStringLiteral("Item Title"), titleTB);
    addRow(item, QStringLiteral("Item Location"), locationTB);
    addRow(item, QStringLiteral("Buyer Name"), buyerNameTB);
    addRow(item, QStringLiteral("Buyer Email"), buyerEmailTB);
    addRow(item, QStringLiteral("Auctioneer"), Text7);
    // An empty stretching row below the last field keeps the rows packed at the top.
    item->setRowStretch(item->rowCount(), 1);

    openDateTimeTB = dateBox(QStringLiteral("openDateTimeTB"), page);
    closeDateTimeTB = dateBox(QStringLiteral("closeDateTimeTB"), page);
    paymentReceivedTB = dateBox(QStringLiteral("paymentReceivedTB"), page);
    itemShippedTB = dateBox(QStringLiteral("itemShippedTB"), page);
    Text2 = box(QStringLiteral("Text2"), page);

    // Only the open date reports a preset it cannot make and stays shut;
    // the others show their picker with what could be preset.
    struct DateRow { const char *label; QLineEdit *box; const char *button; const char *picker; bool reportFailure; };
    const DateRow dateRows[] = {
        {"Open Date", openDateTimeTB, "Command1", "frmSellingOpenCalendar", true},
        {"Close Date", closeDateTimeTB, "Command2", "frmSellingCloseCalendar", false},
        {"Payment Received ", paymentReceivedTB, "Command4", "frmSellingPaymentReceivedCalendar", false},
        {"Item Shipped", itemShippedTB, "Command5", "frmSellingItemShippedCalendar", false},
    };
    auto *datesFrame = new QGroupBox(QStringLiteral("Dates"), page);
    auto *dates = new QGridLayout(datesFrame);
    int row = 0;
    // Each Set button's lambda captures its own picker name, box and flag by value, so it does not
    // depend on the local array after the loop.
    for (const DateRow &d : dateRows) {
        auto *set = addButton(QString::fromLatin1(d.button), QStringLiteral("Set"), QString());
        QLineEdit *target = d.box;
        const QString picker = QString::fromLatin1(d.picker);
        const bool report = d.reportFailure;
        connect(set, &QPushButton::clicked, this,
                [this, picker, target, report] { openDatePicker(picker, target, this, report); });
        dates->addWidget(new QLabel(QString::fromLatin1(d.label), page), row, 0);
        dates->addWidget(d.box, row, 1);
        dates->addWidget(set, row, 2);
        ++row;
    }
    // Ship Company spans the box and button columns, having no Set button of its own.
    dates->addWidget(new QLabel(QStringLiteral("Ship Company"), page), row, 0);
    dates->addWidget(Text2, row, 1, 1, 2);

    Text4 = box(QStringLiteral("Text4"), page);
    soldPriceTB = box(QStringLiteral("soldPriceTB"), page);
    shippingCostTB = box(QStringLiteral("shippingCostTB"), page);
    numberOfItemsTB = box(QStringLiteral("numberOfItemsTB"), page);
    totalL = new QLabel(page);
    totalL->setObjectName(QStringLiteral("totalL"));
    auto *moneyFrame = new QGroupBox(QStringLiteral("Money"), page);
    auto *money = new QGridLayout(moneyFrame);
    addRow(money, QStringLiteral("Reserve Price "), Text4, true);
    addRow(money, QStringLiteral("Sold Price"), soldPriceTB, true);
    addRow(money, QStringLiteral("Shipping Cost"), shippingCostTB, true);
    addRow(money, QStringLiteral("Quantity"), numberOfItemsTB);
    // A rule across all three columns separates the amounts from the total.
    auto *rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    money->addWidget(rule, money->rowCount(), 0, 1, 3);
    // Total is a label, not a box: showTotalIn keeps it, and it cannot be typed into.
    addRow(money, QStringLiteral("Total"), totalL, true);

    auto *right = new QVBoxLayout;
    right->addWidget(datesFrame);
    right->addWidget(moneyFrame);
    auto *body = new QHBoxLayout;
    // The item frame takes three parts of the width, dates and money two.
    body->addWidget(itemFrame, 3);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(body, 1);
    // The navigator belongs to DetailView and is placed on the General page, so it is seen only
    // while that tab is current.
    layout->addWidget(m_navigator);

    connect(go, &QPushButton::clicked, this, &SellingView::goToAuction);
    return page;
}

QWidget *SellingView::buildNotesTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Notes"));
    Text1 = new QPlainTextEdit(page);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus on instead of inserting a tab character into the notes.
    Text1->setTabChangesFocus(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
    layout->addWidget(Text1, 1);
    return page;
}

void SellingView::bindBoxes()
{
    RecordSource *source = datPrimaryRS();
    // Each control is bound to the column beside it. The studio's hidden theme box and background
    // colour label are bound too, so they also follow the current row.
    const std::pair<QObject *, const char *> bindings[] = {
        {idTB, "ID"},
        {linkTB, "HyperLink"},
        {titleTB, "Item"},
        {locationTB, "Item Location"},
        {buyerNameTB, "Buyer Name"},
        {buyerEmailTB, "Buyer Email"},
        {Text7, "Auctioneer"},
        {openDateTimeTB, "Open Date"},
        {closeDateTimeTB, "Close Date"},
        {paymentReceivedTB, "Payment Received Date"},
        {itemShippedTB, "Item Shipped Date"},
        {Text2, "Ship Company"},
        {Text4, "Reserve Price"},
        {soldPriceTB, "Sold Price"},
        {shippingCostTB, "Shipping Cost"},
        {numberOfItemsTB, "Quantity"},
        {Text1, "Remarks"},
        {m_studio->descTB, "Ad Description"},
        {m_studio->image1TB, "AdImage1FileName"},
        {m_studio->image2TB, "AdImage2FileName"},
        {m_studio->imageFileTitle1, "AdImage1FileTitle"},
        {m_studio->imageFileTitle2, "AdImage2FileTitle"},
        {m_studio->bgcolorL, "Ad BGColor"},
        {m_studio->themeLBHidden, "Theme"},
    };
    for (const auto &[control, column] : bindings)
        source->bind(control, QString::fromLatin1(column));
}

void SellingView::load()
{
    // Each step is trapped on its own, so a failing theme list still leaves the tokens read. All
    // failures are reported together at the end.
    StepTrap steps;
    steps.run([&] { SSTab1->setCurrentIndex(0); });
    steps.run([&] { refreshThemeList(); });
    readFormTokens(steps);
    steps.report();
}

void SellingView::readFormTokens(StepTrap &steps)
{
    std::shared_ptr<RecordSet> rs;
    steps.run([&] {
        rs = AppContext::instance().database()->openRecordSet(
            QStringLiteral("SELECT descriptionToken, userIDToken, titleToken,passwordToken,locationToken,"
                           "startScreenURL from EbayData "),
            RecordSetType::Snapshot);
    });
    // When the query fails, no token is read and each token member keeps what it held.
    if (!rs)
        return;
    // Each piece on its own: a null column leaves only its member empty.
    const std::pair<QString *, const char *> tokens[] = {
        {&descriptionToken, "descriptionToken"}, {&userIDToken, "userIDToken"},
        {&titleToken, "titleToken"},             {&passwordToken, "passwordToken"},
        {&locationToken, "locationToken"},       {&ebayStartScreenURL, "startScreenURL"},
    };
    for (const auto &[member, column] : tokens)
        steps.run([&] { *member = rs->field(QString::fromLatin1(column)).toText(); });
}

void SellingView::refreshThemeList()
{
    m_studio->refreshThemeList();
}

void SellingView::newRecord()
{
    trapped([&] {
        const auto rs = datPrimaryRS()->recordset();
        // No row set raises NoCurrentRecord, which the trap reports.
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        rs->addNew();
        // Preset after addNew, so the user's location lands on the new row.
        datPrimaryRS()->preset(locationTB, userLocation());
        // Cleared by hand for the new, unsaved row.
        totalL->clear();
    });
}

void SellingView::deleteRecord()
{
    trapped([&] { deleteAndLand(QStringLiteral("No More Records")); });
}

void SellingView::updateRecord()
{
    trapped([&] {
        // The buyer's contact is recorded before the save, with the ID as typed.
        recordContact(buyerNameTB->text(), buyerEmailTB->text(), idTB->text());
        // Blank amounts become 0.00 and a blank quantity 1 before updateRecord, so those columns
        // are never saved empty.
        if (soldPriceTB->text().isEmpty())
            soldPriceTB->setText(QStringLiteral("0.00"));
        if (shippingCostTB->text().isEmpty())
            shippingCostTB->setText(QStringLiteral("0.00"));
        if (numberOfItemsTB->text().isEmpty())
            numberOfItemsTB->setText(QStringLiteral("1"));
        datPrimaryRS()->updateRecord();
        // Only a save that succeeds reaches accept and closes the view. Any failure above is
        // trapped and leaves it open with its edits.
        accept();
    });
}

void SellingView::goToAuction()
{
    trapped([&] { Platform::instance().shellOpen(linkTB->text(), this); });
}

void SellingView::generateWinningLetter()
{
    // In order: the owner, the row set, To from the buyer e-mail box, the auction ID and the total
    // as shown.
    LetterComposer::showSellerLetter(
        {this, datPrimaryRS()->recordset(), buyerEmailTB->text(), idTB->text(), totalL->text()});
}

void SellingView::startAuction()
{
    // A click while a fetch runs does nothing; the button is also disabled then.
    if (m_sellForm->isRunning())
        return;
    const auto preferences = AppContext::instance().preferences;
    // Without an image host URL the user is told so and sent to preferences, and no listing is
    // built.
    if (preferences->ImageHostURL.isEmpty()) {
        showMessage(QStringLiteral("You need to set Image Host URL in preferences first."), MsgIcon::Information,
                    MsgButtons::Ok, this);
        PreferencesDialog::showModal(this);
        return;
    }
    StepTrap steps;
    // Problems while building the page are gathered in steps and reported on both paths below.
    httpAd = m_studio->listingPage(steps, true);
    // Declining the confirmation reports what was gathered and stops before any fetch.
    if (!m_studio->confirmListing(httpAd, ListingUse::Publish)) {
        steps.report();
        return;
    }
    // A user ID or password never set gives an empty field.
    const SellFormTokens tokens{passwordToken, userIDToken, locationToken, titleToken, descriptionToken};
    steps.run([&] {
        // The stored password is read inside this step, so a failure there keeps the fetch from
        // starting and is reported.
        const SellFormValues values{loadStoredPassword(QStringLiteral("EbayPassword")),
                                    preferences->EbayUserID.displayText(), locationTB->text(), titleTB->text(),
                                    httpAd};
        m_sellForm->start(ebayStartScreenURL, tokens, values);
    });
    steps.report();
}

void SellingView::uploadImages()
{
    if (m_upload->isRunning())
        return;
    UploadSettings settings;
    QList<UploadFile> files;
    // Set only at the end of the trapped block, so an early return or any failure leaves the
    // upload unstarted.
    bool ready = false;
    trapped([&] {
        Theme &theme = m_studio->theTheme;
        // The theme named in the hidden theme box is loaded into the studio's own theme, which
        // both the check below and the file list use.
        theme = loadTheme(m_studio->themeLBHidden->text());
        // Nothing to upload means both image boxes are empty and the theme is not valid.
        if (m_studio->image1TB->text().isEmpty() && m_studio->image2TB->text().isEmpty() && !theme.IsValidTheme) {
            showMessage(QStringLiteral("There are no images to upload."), MsgIcon::Critical, MsgButtons::Ok, this);
            return;
        }
        const auto preferences = AppContext::instance().preferences;
        settings.host = preferences->ImageHost.displayText();
        // Without an image host the user is sent to preferences, and nothing is uploaded.
        if (settings.host.isEmpty()) {
            showMessage(QStringLiteral("Must set FTP Host, FTP Username, and FTP Password in preferences first"),
                        MsgIcon::Critical, MsgButtons::Ok, this);
            PreferencesDialog::showModal(this);
            return;
        }
        settings.user = preferences->ImageHostUsername;
        settings.password = loadStoredPassword(QStringLiteral("ImageHostPassword"));
        settings.directory = preferences->ImageHostDirectory;
        settings.security = loadImageHostSecurity();
        settings.caFile = DeploymentSettings::imageHostCaFile(AppContext::appFolder());
        // The two images with their titles, then the theme's four border images in the order
        // bottom, top, right, left, with the app folder.
        files = uploadFiles(m_studio->image1TB->text(), m_studio->imageFileTitle1->text(),
                            m_studio->image2TB->text(), m_studio->imageFileTitle2->text(),
                            {theme.ImageBottom.displayText(), theme.ImageTop.displayText(),
                             theme.ImageRight.displayText(), theme.ImageLeft.displayText()},
                            AppContext::appFolder());
        ready = true;
    });
    if (ready)
        m_upload->start(settings, files);
}

void SellingView::reject()
{
    // Refuses every close, the title bar's included, while an upload runs. The view stays open
    // with its edits.
    if (m_upload->isRunning())
        return;
    DetailView::reject();
}

void SellingView::showStatus(int panel, const QString &text)
{
    // A panel number other than 1 or 2 finds no label, and the text is dropped.
    if (auto *label = status->findChild<QLabel *>(QStringLiteral("Panel%1").arg(panel)))
        label->setText(text);
}

// The net sits under the total and its button comes last in the tab order,
// after every box the view had before.
void SellingView::addSaleCosts()
{
    StepTrap steps;
    // No database, or settings that cannot be read, leave m_homeCurrency empty.
    steps.run([&] {
        if (const auto database = AppContext::instance().database())
            m_homeCurrency = MoneySettings::read(*database).homeCurrency;
    });
    // Without it amounts show without a currency code.
    steps.drop();
    fraSaleNet = new SaleNetPanel(this);
    // totalL's parent is the Money group box, whose layout is the grid from buildGeneralTab. The
    // net row goes below Total, in the box column.
    auto *money = qobject_cast<QGridLayout *>(totalL->parentWidget()->layout());
    const int row = money->rowCount();
    money->addWidget(new QLabel(QStringLiteral("Net"), this), row, 0);
    money->addWidget(fraSaleNet, row, 2);
    placeLastInTabOrder(fraSaleNet->cmdSaleCosts);

    // The record source takes ownership of the companion; m_saleCosts only points to it. Its
    // callback refreshes the net whenever the costs change.
    auto companion = std::make_unique<SaleCostsCompanion>(datPrimaryRS(), [this] { showSaleNet(); });
    m_saleCosts = companion.get();
    datPrimaryRS()->addCompanion(std::move(companion));
    // The net is recomputed when the source updates its controls and on each keystroke in price or
    // shipping, so unlike the total it follows what is typed.
    connect(datPrimaryRS(), &RecordSource::controlsUpdated, this, &SellingView::showSaleNet);
    for (QLineEdit *box : {soldPriceTB, shippingCostTB})
        connect(box, &QLineEdit::textChanged, this, &SellingView::showSaleNet);
    connect(fraSaleNet->cmdSaleCosts, &QPushButton::clicked, this, &SellingView::editSaleCosts);
}

void SellingView::showSaleNet()
{
    // With no current row, as after the last delete, the panel is blanked rather than showing
    // costs of a row that is gone.
    if (!datPrimaryRS()->hasCurrentRow()) {
        fraSaleNet->clear();
        return;
    }
    fraSaleNet->showNet(typedAmount(soldPriceTB), typedAmount(shippingCostTB), m_saleCosts->costs(), m_homeCurrency);
}

void SellingView::editSaleCosts()
{
    if (!hasIdForCosts(idTB))
        return;
    trapped([&] {
        const auto database = datPrimaryRS()->recordset()->database();
        SaleCostsWindow window(*database, m_homeCurrency, this);
        // The window gets the costs held now, with the site, dates and amounts as typed. An amount
        // that cannot be read is passed as nought.
        window.showCosts(m_saleCosts->costs(),
                         {Text7->text(), typedDate(closeDateTimeTB), typedDate(paymentReceivedTB),
                          typedAmount(soldPriceTB).value_or(Money()), typedAmount(shippingCostTB).value_or(Money())});
        // Taken before exec, so that it can be compared once the window's own event loop is over.
        const QString id = shownAuctionId();
        // Only an accepted window for the same auction changes the costs; they are written when
        // the row is saved.
        if (window.exec() == QDialog::Accepted && stillShowsAuction(id))
            m_saleCosts->change(window.costs());
    });
}

// A row of its own under Ship Company, its button under the dates' Set
// buttons; Tab goes from Ship Company to the box and the button, then where
// it went from Ship Company before.
void SellingView::addTracking()
{
    // Text2's parent is the Dates group box. The tracking row is appended after Ship Company's
    // row.
    auto *dates = qobject_cast<QGridLayout *>(Text2->parentWidget()->layout());
    txtTrackingNumber = box(QStringLiteral("txtTrackingNumber"), Text2->parentWidget());
    txtTrackingNumber->setAccessibleName(QStringLiteral("Tracking No."));
    cmdTrack = addButton(QStringLiteral("cmdTrack"), QStringLiteral("Track"),
                         QStringLiteral("Open the Carrier's Tracking Page"));
    const int row = dates->rowCount();
    dates->addWidget(new QLabel(QStringLiteral("Tracking No."), Text2->parentWidget()), row, 0);
    dates->addWidget(txtTrackingNumber, row, 1);
    dates->addWidget(cmdTrack, row, 2);
    setTabOrder(Text2, txtTrackingNumber);
    setTabOrder(txtTrackingNumber, cmdTrack);
    offerCarriers();

    // The companion is handed the box itself, and the number is saved and loaded with the row.
    datPrimaryRS()->addCompanion(std::make_unique<TrackingCompanion>(datPrimaryRS(), txtTrackingNumber));
    connect(cmdTrack, &QPushButton::clicked, this, &SellingView::trackShipment);
}

// Ship Company offers the carriers' names as they are spelled there, so
// that Track finds the one typed; any other name may still be typed.
void SellingView::offerCarriers()
{
    QStringList names;
    StepTrap steps;
    steps.run([&] {
        // When the load fails, names stays empty and the completer offers nothing.
        for (const Carrier &carrier : Carriers::load(*AppContext::instance().database()))
            names << carrier.name;
    });
    // Without them the box is as it always was.
    steps.drop();
    auto *completer = new QCompleter(names, Text2);
    completer->setObjectName(QStringLiteral("cmpShipCompany"));
    // Matching ignores case, so a name typed in any case still offers the carrier as it is
    // spelled.
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    Text2->setCompleter(completer);
}

void SellingView::trackShipment()
{
    trapped([&] {
        // Carriers are loaded on each click, so changes to the carrier list apply without
        // reopening the view.
        const TrackingPage page = Carriers::trackingPage(Carriers::load(*AppContext::instance().database()),
                                                         Text2->text(), txtTrackingNumber->text());
        // No URL means the carrier or the number was refused, and the refusal's text is shown
        // instead.
        if (page.url.isEmpty())
            showMessage(page.refusal, MsgIcon::Exclamation, MsgButtons::Ok, this);
        else
            Platform::instance().shellOpen(page.url, this);
    });
}

void SellingView::hideEvent(QHideEvent *event)
{
    // Minimising hides the window too, spontaneously; that is no close.
    if (!event->spontaneous()) {
        // Any other hide, such as a close, aborts a running listing fetch and a running upload.
        m_sellForm->abort();
        m_upload->abort();
    }
    DetailView::hideEvent(event);
}

} // namespace gavelry
