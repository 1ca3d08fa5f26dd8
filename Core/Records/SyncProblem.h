#pragma once

#include <QString>

// Why the last cloud sync or account check failed. Lives in memory only.
class SyncProblem
{
public:
    enum class Case {
        // Any other failure; its message is the detail the sync settings show.
        other,
        // No connection to the cloud service.
        network,
        // The user's cloud storage is full.
        quotaExceeded,
        // The service is busy or limits requests; it retries by itself.
        rateLimited,
        // The account changed or signed out; data of different accounts is not mixed.
        accountChanged,
    };

    static SyncProblem other(QString message);
    static SyncProblem network() { return SyncProblem(Case::network); }
    static SyncProblem quotaExceeded() { return SyncProblem(Case::quotaExceeded); }
    static SyncProblem rateLimited() { return SyncProblem(Case::rateLimited); }
    static SyncProblem accountChanged() { return SyncProblem(Case::accountChanged); }

    Case kind() const { return m_case; }
    // The message of `other`; empty for every other case.
    const QString &message() const { return m_message; }

    // What the sync settings show as the title of a failed sync.
    QString title() const;

    friend bool operator==(const SyncProblem &, const SyncProblem &) = default;

private:
    explicit SyncProblem(Case problemCase, QString message = QString())
        : m_case(problemCase)
        , m_message(std::move(message))
    { }

    Case m_case;
    QString m_message;
};
