#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A failure of the transport before (or instead of) an HTTP response. The codes are the numeric
// codes of the URL loading errors that the portal and playlist messages tell apart; every Qt
// network error is expressed as one of them (NetworkAccess::urlErrorCode documents the mapping).
class URLError : public AppError
{
public:
    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        userAuthenticationRequired = -1013,
        cannotDecodeContentData = -1016,
        cannotParseResponse = -1017,
        appTransportSecurityRequiresSecureConnection = -1022,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
    };

    // detail: the transport's own description, already redacted; for logs only.
    explicit URLError(int code, QString detail = QString());

    int code() const { return m_code; }
    const QString &detail() const { return m_detail; }

    QString debugDescription() const override;

    friend bool operator==(const URLError &a, const URLError &b) { return a.m_code == b.m_code; }

private:
    int m_code;
    QString m_detail;
};
