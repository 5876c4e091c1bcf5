#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace gavelry {

class RecordSet;

// Puts a winner letter into the mail composer Form2 and shows it modally:
// To, Subject and From, then the letter. Nothing is saved or sent here.
class LetterComposer
{
public:
    // What a detail view hands over, read as it stands when the button is
    // pressed.
    struct Request
    {
        QWidget *owner = nullptr;
        // The view's row set: the letter reads its current row as last
        // loaded or saved, not the edits still in the boxes.
        std::shared_ptr<RecordSet> auction;
        QString toAddress; // the view's e-mail box
        QString auctionId; // idTB
        QString total;     // totalL as shown
    };

    // The buyer's letter under one trap: the first failure is reported and
    // the composer is not shown.
    static void showBuyerLetter(const Request &request);
    // The seller's letter step by step: a failing step leaves its part out,
    // and the composer is shown all the same.
    static void showSellerLetter(const Request &request);
};

} // namespace gavelry
