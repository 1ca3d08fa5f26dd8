#include "Network/Xtream/XtreamEPGProvider.h"

#include "Core/Runtime/TemporaryFile.h"
#include "Core/Runtime/Url.h"
#include "Network/Addresses/URLSafeCharacters.h"
#include "Network/Guide/XMLTVParser.h"
#include "Network/Http/DownloadError.h"
#include "Network/Xtream/XtreamDecoding.h"
#include "Network/Xtream/XtreamError.h"

XtreamEPGProvider::XtreamEPGProvider(XtreamCredentials credentials, FileDownloader::Function download)
    : m_credentials(std::move(credentials))
    , m_download(std::move(download))
{ }

HTTPRequest XtreamEPGProvider::makeRequest() const
{
    const QString query = QStringLiteral("username=") + URLSafeCharacters::percentEncode(m_credentials.username)
        + QStringLiteral("&password=") + URLSafeCharacters::percentEncode(m_credentials.password);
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
    // Removed on every way out until the programme stream takes it over.
    QCoro::Task<QString> downloading = provider.m_download(provider.makeRequest(), CancellationToken());
    TemporaryFile downloaded;
    try {
        downloaded = TemporaryFile(co_await downloading);
    } catch (const DownloadError &error) {
        throw XtreamError::fromDownload(error);
    }

    // Inflating a guide is long file work, so it runs off the caller's thread. A gzip guide is
    // replaced by the inflated file and the download is gone; a plain one comes back as it is.
    const QString path = downloaded.path();
    auto unpacked = XtreamDecoding::onWorker([path] { return XMLTVParser::unpackIfGzipped(path); });
    const QString prepared = co_await unpacked;
    static_cast<void>(downloaded.release());

    co_return XMLTVParser::programmes(prepared, std::move(channelIDs), interval.start, interval.end());
}
