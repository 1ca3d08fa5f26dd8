#pragma once

#include "Data/Sync/CloudError.h"
#include "Data/Sync/EventSnapshot.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

// The cloud account and the mirroring of the user data, as the sync monitor sees them. Signals
// are emitted on the main thread.
class CloudAccountService : public QObject
{
    Q_OBJECT

public:
    // Account statuses as the cloud service numbers them.
    enum AccountStatus : int {
        couldNotDetermine = 0,
        available = 1,
        restricted = 2,
        noAccount = 3,
        temporarilyUnavailable = 4,
    };

    // Either the account status (any number the service gives) or the error of the query.
    struct AccountAnswer
    {
        int status = couldNotDetermine;
        std::optional<CloudError> error;
    };

    using QObject::QObject;
    ~CloudAccountService() override = default;

    // Asks the service for the account status; never throws, a failure comes back as the error.
    virtual QCoro::Task<AccountAnswer> accountStatus() = 0;

Q_SIGNALS:
    void mirroringEvent(const EventSnapshot &event);
    void accountChanged();
};
