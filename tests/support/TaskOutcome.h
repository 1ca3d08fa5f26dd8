#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// QCoro 0.8's waitFor never comes back from a task that throws, so tests wait for a task
// through capture(), which keeps either the value or the failure.
template <class T> struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;

    // The failure as E, when the task failed with an E.
    template <class E> std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

template <class T> QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

template <class T> TaskOutcome<T> waitForOutcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureOutcome(std::move(task)));
}
