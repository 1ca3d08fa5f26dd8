#pragma once

#include <QObject>
#include <QString>

// The state of a library page's first load: failed with the user's message, loading, or ready.
class LoadPhase
{
    Q_GADGET

public:
    enum Case : quint8 { failed, loading, ready };
    Q_ENUM(Case)

    LoadPhase() = default;
    static LoadPhase failure(QString message) { return LoadPhase(failed, std::move(message)); }
    static LoadPhase loadingPhase() { return LoadPhase(loading, QString()); }
    static LoadPhase readyPhase() { return LoadPhase(ready, QString()); }

    Case phaseCase() const { return m_case; }
    // Empty unless failed.
    const QString &message() const { return m_message; }

    friend bool operator==(const LoadPhase &, const LoadPhase &) = default;

private:
    LoadPhase(Case phaseCase, QString message)
        : m_case(phaseCase)
        , m_message(std::move(message))
    { }

    Case m_case = loading;
    QString m_message;
};
