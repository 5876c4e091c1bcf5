/*
 * Builds a winner letter for the buyer or the seller and puts it into the mail composer with To,
 * Subject and From, then runs the composer modally. The letter reads auction fields from the
 * request's row set, not from the view's boxes. It reads the user's own fields, such as Email,
 * from the current row of the main window's Data7. The seller side also reads the tracking number
 * kept for the row's saved ID. Each reader raises NoCurrentRecord when its row set is missing, so
 * the failure comes up in whichever trap or step calls that reader.
 */
#include "LetterComposer.h"
#include "AuctionRowId.h"
#include "SaleTracking.h"
#include "WinnerLetter.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"
#include "mail/MailComposer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace gavelry {

namespace {

// The user's own row: the current row of the main window's Data7.
Value userField(const QString &column)
{
    // A missing main window, no Data7 child or no row set all end in NoCurrentRecord rather than a
    // null dereference.
    QObject *mainWindow = AppContext::instance().mainWindow;
    auto *source = mainWindow ? mainWindow->findChild<RecordSource *>(QStringLiteral("Data7")) : nullptr;
    const auto rs = source ? source->recordset() : nullptr;
    if (!rs)
        raise(ErrorCode::NoCurrentRecord);
    return rs->field(column);
}

WinnerLetter letterFor(WinnerLetter::Side side, const LetterComposer::Request &request)
{
    // The lambdas capture the shared pointer by value, so the row set stays alive for as long as
    // the letter holds them.
    const std::shared_ptr<RecordSet> auction = request.auction;
    const auto auctionField = [auction](const QString &column) {
        if (!auction)
            raise(ErrorCode::NoCurrentRecord);
        return auction->field(column);
    };
    // The seller's: the number kept for the row's saved ID, as the letter
    // reads the record, not the boxes.
    const auto trackingNumber = [auction] {
        if (!auction)
            raise(ErrorCode::NoCurrentRecord);
        // An empty ID gives an empty tracking number without querying sellingTracking at all.
        const QString id = auctionRowId(auction.get());
        return id.isEmpty() ? QString() : SaleTracking::read(*auction->database(), id);
    };
    return WinnerLetter(side, auctionField, userField, request.total, trackingNumber);
}

} // namespace

void LetterComposer::showBuyerLetter(const Request &request)
{
    const WinnerLetter letter = letterFor(WinnerLetter::Side::Buyer, request);
    trapped([&] {
        // The first two letter lines are built before the composer is fetched, so a failure in
        // either leaves the composer untouched.
        QString body = letter.line(1) + letter.line(2);
        MailComposer *composer = MailComposer::instance(request.owner);
        composer->toTB->setText(request.toAddress);
        composer->subjectTB->setText(WinnerLetter::subject(request.auctionId));
        composer->fromTB->setText(userField(QStringLiteral("Email")).displayText());
        // The body grows in letter order: one, two, then three up to LastLine inclusive. Only then
        // is it set into Text1, once.
        for (int number = 3; number <= WinnerLetter::LastLine; ++number)
            body += letter.line(number);
        composer->Text1->setPlainText(body);
        composer->exec();
    });
}

void LetterComposer::showSellerLetter(const Request &request)
{
    const WinnerLetter letter = letterFor(WinnerLetter::Side::Seller, request);
    // Each step is trapped on its own. A failing fourth letter line leaves the body without it,
    // but the later lines, the header fields and exec still run.
    StepTrap steps;
    QString body;
    const auto addLine = [&](int number) { steps.run([&] { body += letter.line(number); }); };
    addLine(1);
    addLine(2);
    // Fetched outside any step, so a failure here is not caught by steps.
    QPointer<MailComposer> composer = MailComposer::instance(request.owner);
    steps.run([&] { composer->toTB->setText(request.toAddress); });
    steps.run([&] { composer->subjectTB->setText(WinnerLetter::subject(request.auctionId)); });
    steps.run([&] { composer->fromTB->setText(userField(QStringLiteral("Email")).displayText()); });
    for (int number = 3; number <= WinnerLetter::LastLine; ++number)
        addLine(number);
    steps.run([&] { composer->Text1->setPlainText(body); });
    steps.run([&] { composer->exec(); });
    // The failures gathered along the way are dropped, not reported.
    steps.drop();
}

} // namespace gavelry
