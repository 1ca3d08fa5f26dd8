/*
 * Turns transport and guide failures into playlist errors and words them for the user in German
 * and for debugging as case name plus code. One integer, m_code, holds either an HTTP status or a
 * URLError code, so it means something only together with m_case.
 */
#include "Network/M3U/M3UPlaylistError.h"

#include "Network/Http/DownloadError.h"
#include "Network/Http/URLError.h"

M3UPlaylistError M3UPlaylistError::httpStatus(int statusCode)
{
    return M3UPlaylistError(Case::httpStatus, statusCode);
}

M3UPlaylistError M3UPlaylistError::network(int urlErrorCode)
{
    return M3UPlaylistError(Case::network, urlErrorCode);
}

M3UPlaylistError M3UPlaylistError::noEPGSource()
{
    // The fixed 0 keeps two such errors equal, since operator== compares the code too.
    return M3UPlaylistError(Case::noEPGSource, 0);
}

M3UPlaylistError M3UPlaylistError::fromDownload(const DownloadError &error)
{
    if (error.errorCase() == DownloadError::Case::network)
        return network(error.urlErrorCode());
    // Every case other than network lands here: a 404 becomes httpStatus(404) and reads "Fehler
    // 404".
    return httpStatus(error.statusCode());
}

QString M3UPlaylistError::userMessage() const
{
    switch (m_case) {
    case Case::httpStatus:
        return QStringLiteral("Der Server hat mit Fehler %1 geantwortet.").arg(m_code);
    case Case::network:
        // Only this code gets its own text; other transport codes share the general one below.
        if (m_code == URLError::notConnectedToInternet)
            return QStringLiteral("Keine Internetverbindung.");
        return QStringLiteral("Die Playlist ist nicht erreichbar.");
    case Case::noEPGSource:
        return QStringLiteral("Die Playlist nennt keine EPG-Quelle.");
    }
    return genericMessage();
}

QString M3UPlaylistError::debugDescription() const
{
    switch (m_case) {
    case Case::httpStatus:
        return QStringLiteral("M3UPlaylistError.httpStatus(%1)").arg(m_code);
    case Case::network:
        return QStringLiteral("M3UPlaylistError.network(%1)").arg(m_code);
    case Case::noEPGSource:
        return QStringLiteral("M3UPlaylistError.noEPGSource");
    }
    return QString();
}
