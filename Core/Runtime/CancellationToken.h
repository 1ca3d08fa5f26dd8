#pragma once

#include "Core/Runtime/CancelledError.h"

#include <functional>
#include <memory>
#include <stop_token>

// Keeps a callback registered with a token; destroying it unregisters the callback. When the
// callback is running on another thread at that moment, destruction waits for it to return,
// so the callback never outlives what it captured.
class CancellationRegistration
{
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration &&) noexcept = default;
    CancellationRegistration &operator=(CancellationRegistration &&) noexcept = default;
    ~CancellationRegistration() = default;

    void reset() { m_callback.reset(); }

private:
    friend class CancellationToken;
    using Callback = std::stop_callback<std::function<void()>>;
    explicit CancellationRegistration(std::unique_ptr<Callback> callback)
        : m_callback(std::move(callback))
    { }

    std::unique_ptr<Callback> m_callback;
};

// The listening side of a cancellation. Cheap to copy, safe to use from any thread. A
// default-constructed token belongs to no source and is never cancelled.
class CancellationToken
{
public:
    CancellationToken() = default;

    bool isCancelled() const noexcept { return m_token.stop_requested(); }
    bool canBeCancelled() const noexcept { return m_token.stop_possible(); }
    // Throws CancelledError once the token is cancelled.
    void throwIfCancelled() const;

    // Calls callback once when the token is cancelled, on the thread that cancels it; at once,
    // on this thread, when it already is. The callback must be short and must not throw.
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::stop_token token)
        : m_token(std::move(token))
    { }

    std::stop_token m_token;
};

// The cancelling side. Copies share one state: cancelling any copy cancels every token made
// from any of them.
class CancellationSource
{
public:
    CancellationSource() = default;

    CancellationToken token() const { return CancellationToken(m_source.get_token()); }
    // Returns true for the one call that actually cancelled.
    bool cancel() noexcept { return m_source.request_stop(); }
    bool isCancelled() const noexcept { return m_source.stop_requested(); }

private:
    std::stop_source m_source;
};
