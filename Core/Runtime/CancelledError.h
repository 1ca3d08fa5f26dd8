#pragma once

#include "Core/Runtime/AppError.h"

// Thrown by an operation that stopped because its caller cancelled it. Callers tell it apart
// from real failures: a cancelled download is not a network problem and is never shown as one.
class CancelledError : public AppError
{
public:
    QString debugDescription() const override;
};
