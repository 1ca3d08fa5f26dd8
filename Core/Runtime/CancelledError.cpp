#include "Core/Runtime/CancelledError.h"

QString CancelledError::debugDescription() const
{
    return QStringLiteral("cancelled");
}
