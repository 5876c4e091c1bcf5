/*
 * Shows a runtime error to the user. Code zero, null-use and type-mismatch errors are passed over
 * silently, and a conversion failure gets an informational message naming the field when one is
 * known.
 */
#include "ErrorTrap.h"
#include "core/platform/Platform.h"

namespace gavelry {

void reportError(const RuntimeError &error)
{
    switch (error.code) {
    case 0:
    case ErrorCode::InvalidUseOfNull:
    case ErrorCode::TypeMismatch:
        return;
    case ErrorCode::DataConversion: {
        // Named, so that the user knows which of the boxes to correct.
        const QString field = conversionFailedField(error);
        showMessage(QStringLiteral("Data Conversion Error%1: Make sure all numeric fields only contain numeric data")
                        .arg(field.isEmpty() ? QString() : QStringLiteral(" in '%1'").arg(field)),
                    MsgIcon::Information);
        return;
    }
    default:
        showMessage(appTitle() + QStringLiteral(" Error # ") + QString::number(error.code) + u':'
                        + error.description,
                    MsgIcon::None);
    }
}

void StepTrap::report()
{
    if (m_last) {
        // The failure is copied out and forgotten before it is shown, so the trap is already empty
        // when reportError runs.
        const RuntimeError e = *m_last;
        m_last.reset();
        reportError(e);
    }
}

} // namespace gavelry
