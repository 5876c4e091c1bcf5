/*
 * Throws run-time errors by value and gives the standard descriptions of some codes.
 * raiseConversionFailed writes a description that names a field, and conversionFailedField reads
 * that field back out of the same text.
 */
#include "RuntimeError.h"

#include <QRegularExpression>

namespace gavelry {

void raise(int code, const QString &description)
{
    throw RuntimeError{code, description};
}

// Codes not listed here, such as 75 or 3022, get the generic last text. That is why
// raiseFileAccess writes its own description rather than calling raise(75).
QString standardDescription(int code)
{
    switch (code) {
    case ErrorCode::Overflow: return QStringLiteral("Overflow");
    case ErrorCode::TypeMismatch: return QStringLiteral("Type mismatch");
    case ErrorCode::FileNotFound: return QStringLiteral("File not found");
    case ErrorCode::InvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case ErrorCode::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    case ErrorCode::DataConversion: return QStringLiteral("Data type conversion error.");
    case ErrorCode::NoCurrentRecord: return QStringLiteral("No current record.");
    case ErrorCode::RecordDeleted: return QStringLiteral("Record is deleted.");
    case ErrorCode::ItemNotFound: return QStringLiteral("Item not found in this collection.");
    case ErrorCode::NotUpdatable: return QStringLiteral("Database or object is read-only.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void raise(int code)
{
    throw RuntimeError{code, standardDescription(code)};
}

void raiseConversionFailed(const QString &field)
{
    raise(ErrorCode::DataConversion, QStringLiteral("Data type conversion error in field '%1'.").arg(field));
}

// The pattern must follow raiseConversionFailed's text exactly. raiseConversionFailed("Price")
// gives "...in field 'Price'.", and this returns "Price". A plain raise(524) ends "error." without
// a field and does not match, so it gives empty.
QString conversionFailedField(const RuntimeError &error)
{
    // Static, so the pattern is compiled once. The greedy (.+) still takes a field name that
    // contains a quote, since it runs up to the final "'.".
    static const QRegularExpression named(QStringLiteral("^Data type conversion error in field '(.+)'\\.$"));
    const auto match = named.match(error.description);
    return error.code == ErrorCode::DataConversion && match.hasMatch() ? match.captured(1) : QString();
}

void raiseFileAccess(const QString &path, const QString &reason)
{
    raise(ErrorCode::PathFileAccess, QStringLiteral("Path/File access error (%1: %2)").arg(path, reason));
}

} // namespace gavelry
