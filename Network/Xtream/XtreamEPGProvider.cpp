/*
 * Turns the credentials into one request for the guide export and hands it to GuideFile::download,
 * translating a failed download into an XtreamError. fetchProgrammes copies the provider into the
 * static coroutine fetchWith, which builds the request with makeRequest and awaits the stream.
 */
#include "Network/Xtream/XtreamEPGProvider.h"

#include "Core/Runtime/Url.h"
#include "Network/Addresses/URLSafeCharacters.h"
#include "Network/Guide/GuideFile.h"
#include "Network/Http/DownloadError.h"
#include "Network/Xtream/XtreamError.h"

XtreamEPGProvider::XtreamEPGProvider(XtreamCredentials credentials, FileDownloader::Function download)
    : m_credentials(std::move(credentials))
    , m_download(std::move(download))
{ }

HTTPRequest XtreamEPGProvider::makeRequest() const
{
    const QString query = QStringLiteral("username=") + URLSafeCharacters::percentEncode(m_credentials.username)
        + QStringLiteral("&password=") + URLSafeCharacters::percentEncode(m_credentials.password);
    // Either step may yield nothing; the query is tried only on an address that took the path, so
    // the single test below covers both.
    std::optional<Url> url = m_credentials.serverURL.withPath(QStringLiteral("/xmltv.php"));
    if (url)
        url = url->withQuery(query);
    if (!url)
        throw XtreamError::invalidServerURL();

    HTTPRequest request;
    request.url = *std::move(url);
    request.timeout = kRequestTimeout;
    return request;
}

QCoro::Task<Stream<EPGProgramme>> XtreamEPGProvider::fetchProgrammes(
    QSet<QString> channelIDs, DateInterval interval) const
{
    return fetchWith(*this, std::move(channelIDs), interval);
}

QCoro::Task<Stream<EPGProgramme>> XtreamEPGProvider::fetchWith(
    XtreamEPGProvider provider, QSet<QString> channelIDs, DateInterval interval)
{
    // This stands outside the try: an invalidServerURL from makeRequest is already an XtreamError
    // and needs no translation.
    QCoro::Task<Stream<EPGProgramme>> fetching
        = GuideFile::download(provider.m_download, provider.makeRequest(), std::move(channelIDs), interval);
    try {
        co_return co_await fetching;
    } catch (const DownloadError &error) {
        throw XtreamError::fromDownload(error);
    }
}
