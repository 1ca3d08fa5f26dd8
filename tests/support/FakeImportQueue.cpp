/*
 * Keeps a busy flag and a line of suspended coroutines per scope. The first caller takes the scope
 * without suspending, and later ones are queued until a Turn is released, which resumes the one at
 * the front. The state is shared with the turns and awaiters, so a Turn can still be released
 * after the queue itself is gone.
 */
#include "tests/support/FakeImportQueue.h"

#include "Core/Runtime/CallerThread.h"

struct FakeImportQueue::Waiter
{
    CallerThread caller;
    std::coroutine_handle<> continuation;
};

struct FakeImportQueue::State
{
    struct Scope
    {
        bool busy = false;
        std::deque<std::shared_ptr<Waiter>> waiters;
    };
    QHash<QString, Scope> scopes;
};

struct FakeImportQueue::WaitAwaiter
{
    std::shared_ptr<State> state;
    QString scope;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> coroutine)
    {
        State::Scope &entry = state->scopes[scope];
        if (!entry.busy) {
            entry.busy = true;
            // Returning false lets the coroutine go on at once, with the scope already marked as
            // its own.
            return false;
        }
        auto waiter = std::make_shared<Waiter>();
        waiter->continuation = coroutine;
        entry.waiters.push_back(std::move(waiter));
        return true;
    }
    void await_resume() const noexcept { }
};

FakeImportQueue::FakeImportQueue()
    : m_state(std::make_shared<State>())
{ }

QCoro::Task<FakeImportQueue::Turn> FakeImportQueue::turn(QString scope)
{
    WaitAwaiter awaiter { m_state, scope };
    co_await awaiter;
    co_return Turn(m_state, scope);
}

bool FakeImportQueue::isBusy(const QString &scope) const
{
    const auto found = m_state->scopes.constFind(scope);
    return found != m_state->scopes.constEnd() && found->busy;
}

FakeImportQueue::Turn::Turn(std::shared_ptr<State> state, QString scope)
    : m_state(std::move(state))
    , m_scope(std::move(scope))
{ }

// Moving empties the other turn's state pointer, so only the new owner releases the scope.
FakeImportQueue::Turn::Turn(Turn &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_scope(std::move(other.m_scope))
{ }

FakeImportQueue::Turn &FakeImportQueue::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        // The turn held so far is handed on first; overwriting it would leave its scope busy for
        // good.
        release();
        m_state = std::move(other.m_state);
        m_scope = std::move(other.m_scope);
    }
    return *this;
}

FakeImportQueue::Turn::~Turn()
{
    release();
}

// The scope stays busy while it passes to the next waiter, so that an import arriving in between
// queues behind it instead of overtaking it.
void FakeImportQueue::Turn::release()
{
    if (!m_state)
        return;
    State::Scope &entry = m_state->scopes[m_scope];
    if (entry.waiters.empty()) {
        entry.busy = false;
    } else {
        // Taken as a copy before pop_front, which would otherwise destroy the waiter still needed
        // for the resume.
        const std::shared_ptr<Waiter> next = entry.waiters.front();
        entry.waiters.pop_front();
        next->caller.resume(next->continuation);
    }
    m_state.reset();
}
