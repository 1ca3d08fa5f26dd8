/*
 * Builds the two kinds of download failure, which share one integer, so the case alone tells
 * whether it is a status or a URLError code.
 */
#include "Network/Http/DownloadError.h"

DownloadError DownloadError::httpStatus(int statusCode)
{
    return DownloadError(Case::httpStatus, statusCode);
}

DownloadError DownloadError::network(int urlErrorCode)
{
    return DownloadError(Case::network, urlErrorCode);
}

QString DownloadError::debugDescription() const
{
    if (m_case == Case::httpStatus)
        return QStringLiteral("DownloadError.httpStatus(%1)").arg(m_code);
    return QStringLiteral("DownloadError.network(%1)").arg(m_code);
}
