#pragma once

#include <QList>
#include <QString>

// An error of the cloud account service or of a mirroring event, in the form the sync monitor
// maps to a problem: the service's own error code when it is one of the service's errors, and the
// per-item errors of a partial failure.
struct CloudError
{
    // Codes of the cloud service that the monitor tells apart.
    enum Code : int {
        partialFailure = 2,
        networkUnavailable = 3,
        networkFailure = 4,
        serviceUnavailable = 6,
        requestRateLimited = 7,
        notAuthenticated = 9,
        zoneBusy = 23,
        quotaExceeded = 25,
        serverResponseLost = 34,
        accountTemporarilyUnavailable = 36,
    };

    // Whether the error comes from the cloud service; only then does code mean anything.
    bool isCloudError = false;
    int code = 0;
    // The text shown to the user.
    QString localizedDescription;
    // For a partial failure: the errors of the single records.
    QList<CloudError> partialErrors;
};
