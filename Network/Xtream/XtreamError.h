#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

class DownloadError;

// The one failure type of everything that talks to a portal, handed on to the user. Never
// stored or encoded.
class XtreamError : public AppError
{
public:
    // In declared order; the payload of each case is noted beside it.
    enum class Case {
        accountInactive, // status(): the account status as the portal wrote it
        httpStatus, // statusCode(): a status outside 200-299 other than 401 and 403, or 0
        network, // urlErrorCode(): a URLError code, the transport failed before a response
        invalidServerURL,
        invalidCredentials,
        unexpectedResponse,
    };

    static XtreamError accountInactive(const QString &status);
    static XtreamError httpStatus(int statusCode);
    static XtreamError network(int urlErrorCode);
    static XtreamError invalidServerURL();
    static XtreamError invalidCredentials();
    static XtreamError unexpectedResponse();
    // A failed download from the portal: invalidCredentials for status 401 and 403, httpStatus
    // for any other status, network for a transport failure.
    static XtreamError fromDownload(const DownloadError &error);

    Case errorCase() const { return m_case; }
    // Payloads; each is empty or 0 for the cases that do not carry it.
    const QString &status() const { return m_status; }
    int statusCode() const { return m_code; }
    int urlErrorCode() const { return m_code; }

    QString userMessage() const override;
    QString debugDescription() const override;

    // Same case and, where the case has one, the same payload.
    friend bool operator==(const XtreamError &a, const XtreamError &b);

private:
    XtreamError(Case errorCase, QString status, int code);

    Case m_case;
    QString m_status;
    int m_code = 0;
};
