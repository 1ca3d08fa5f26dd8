#include "Core/Runtime/CancellationToken.h"

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancelledError();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> callback) const
{
    if (!m_token.stop_possible())
        return CancellationRegistration();
    return CancellationRegistration(std::make_unique<CancellationRegistration::Callback>(m_token, std::move(callback)));
}
