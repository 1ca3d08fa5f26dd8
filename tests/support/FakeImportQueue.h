#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <memory>

// Lets the imports of one scope (a profile's catalog, its guide, one library catalogue) run one
// after the other, as the store contracts require: a second import waits for its turn until the
// first has ended, however it ended. Waiters get their turn in arrival order, resumed on their
// own thread's event loop.
class FakeImportQueue
{
    struct State;

public:
    // Holding a turn keeps the scope's later imports waiting; dropping it hands the scope on.
    class Turn
    {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

    private:
        friend class FakeImportQueue;
        Turn(std::shared_ptr<State> state, QString scope);
        void release();

        std::shared_ptr<State> m_state;
        QString m_scope;
    };

    FakeImportQueue();

    // Ends once every earlier turn of the scope has been dropped.
    QCoro::Task<Turn> turn(QString scope);

    // Whether an import of the scope holds its turn now.
    bool isBusy(const QString &scope) const;

private:
    struct Waiter;
    struct WaitAwaiter;

    std::shared_ptr<State> m_state;
};
