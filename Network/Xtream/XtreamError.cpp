/*
 * Builds portal failures, translates download errors into them, and gives each a German text for
 * the user and an English-style one for debugging. Every factory goes through the private
 * constructor and fills the payload its case does not use with an empty string or 0. One integer
 * serves both as HTTP status and as URLError code, so the case must be known before the number
 * means anything.
 */
#include "Network/Xtream/XtreamError.h"

#include "Network/Http/DownloadError.h"
#include "Network/Http/URLError.h"

XtreamError::XtreamError(Case errorCase, QString status, int code)
    : m_case(errorCase)
    , m_status(std::move(status))
    , m_code(code)
{ }

XtreamError XtreamError::accountInactive(const QString &status)
{
    return XtreamError(Case::accountInactive, status, 0);
}

XtreamError XtreamError::httpStatus(int statusCode)
{
    return XtreamError(Case::httpStatus, QString(), statusCode);
}

XtreamError XtreamError::network(int urlErrorCode)
{
    return XtreamError(Case::network, QString(), urlErrorCode);
}

XtreamError XtreamError::invalidServerURL()
{
    return XtreamError(Case::invalidServerURL, QString(), 0);
}

XtreamError XtreamError::invalidCredentials()
{
    return XtreamError(Case::invalidCredentials, QString(), 0);
}

XtreamError XtreamError::unexpectedResponse()
{
    return XtreamError(Case::unexpectedResponse, QString(), 0);
}

XtreamError XtreamError::fromDownload(const DownloadError &error)
{
    // The transport case is settled first because its number is a URLError code, not a status.
    // Whatever remains is judged by status alone: 403 becomes invalidCredentials, 404 becomes
    // httpStatus(404).
    if (error.errorCase() == DownloadError::Case::network)
        return network(error.urlErrorCode());
    if (error.statusCode() == 401 || error.statusCode() == 403)
        return invalidCredentials();
    return httpStatus(error.statusCode());
}

QString XtreamError::userMessage() const
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added case that has no text here.
    switch (m_case) {
    case Case::accountInactive:
        return QStringLiteral("Das Konto ist nicht aktiv (Status: %1).").arg(m_status);
    case Case::httpStatus:
        return QStringLiteral("Der Server hat mit Fehler %1 geantwortet.").arg(m_code);
    case Case::network:
        // Only these three codes have their own wording. Others share the general text, among them
        // networkConnectionLost, which XtreamDecoding throws for a body cut short.
        switch (m_code) {
        case URLError::notConnectedToInternet:
            return QStringLiteral("Keine Internetverbindung.");
        case URLError::timedOut:
            return QStringLiteral("Der Server antwortet nicht (Zeitüberschreitung).");
        case URLError::cannotFindHost:
            return QStringLiteral("Der Server wurde nicht gefunden. Prüfe die Adresse.");
        default:
            return QStringLiteral("Der Server ist nicht erreichbar.");
        }
    case Case::invalidServerURL:
        return QStringLiteral("Die Server-Adresse ist ungültig.");
    case Case::invalidCredentials:
        return QStringLiteral("Benutzername oder Passwort sind falsch.");
    case Case::unexpectedResponse:
        return QStringLiteral("Der Server hat keine gültige Xtream-Antwort geliefert. Prüfe die Adresse.");
    }
    // Reached only when m_case holds none of the declared values; it also gives the function a
    // return on every path.
    return AppError::userMessage();
}

QString XtreamError::debugDescription() const
{
    // The payload is written raw, so codes that share one user message can still be told apart
    // here.
    switch (m_case) {
    case Case::accountInactive:
        return QStringLiteral("XtreamError.accountInactive(%1)").arg(m_status);
    case Case::httpStatus:
        return QStringLiteral("XtreamError.httpStatus(%1)").arg(m_code);
    case Case::network:
        return QStringLiteral("XtreamError.network(%1)").arg(m_code);
    case Case::invalidServerURL:
        return QStringLiteral("XtreamError.invalidServerURL");
    case Case::invalidCredentials:
        return QStringLiteral("XtreamError.invalidCredentials");
    case Case::unexpectedResponse:
        return QStringLiteral("XtreamError.unexpectedResponse");
    }
    return QStringLiteral("XtreamError");
}

bool operator==(const XtreamError &a, const XtreamError &b)
{
    // Cases are compared before payloads, as httpStatus and network share m_code: httpStatus(0)
    // and network(0) differ although their numbers match.
    if (a.m_case != b.m_case)
        return false;
    switch (a.m_case) {
    case XtreamError::Case::accountInactive:
        return a.m_status == b.m_status;
    case XtreamError::Case::httpStatus:
    case XtreamError::Case::network:
        return a.m_code == b.m_code;
    // The remaining cases carry no payload, so the same case is enough. A new case with a payload
    // needs its own label above, or different payloads would compare equal.
    default:
        return true;
    }
}
