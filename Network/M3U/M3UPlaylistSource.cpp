#include "Network/M3U/M3UPlaylistSource.h"

#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Network/Guide/GuideFile.h"
#include "Network/Http/DownloadError.h"
#include "Network/Http/NetworkAccess.h"
#include "Network/Http/URLError.h"
#include "Network/M3U/M3ULineReader.h"
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UPlaylistError.h"
#include "Network/M3U/M3UStreamParser.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The transfer is stopped from the body sink once the header reader has read enough.
struct StopReading
{
};

// Reads a playlist's text up to its first non-empty line and judges it.
class HeaderProbe
{
public:
    // NetworkAccess hands the body to its sink without the status, and an error page must still
    // end as the status's failure rather than as "not a playlist". So the reader goes on after
    // the first line until the body ends or this much has come; error pages end well before.
    static constexpr qint64 kStatusProbeBytes = qint64(64) << 10;
    // A first line that has not ended after this much is judged as far as it goes.
    static constexpr qint64 kMaxLineBytes = qint64(1) << 20;

    void feed(QByteArrayView piece)
    {
        m_bytes += piece.size();
        if (m_decided)
            return;
        m_reader.append(piece);
        scan();
        if (!m_decided && m_bytes > kMaxLineBytes) {
            m_reader.finish();
            scan();
        }
    }

    void finish()
    {
        if (m_decided)
            return;
        m_reader.finish();
        scan();
    }

    bool decided() const { return m_decided; }
    bool seenEnough() const { return m_decided && m_bytes >= kStatusProbeBytes; }

    M3UHeader result() const
    {
        if (!m_header)
            throw M3UParseError(M3UParseError::Case::missingHeader);
        return *m_header;
    }

private:
    // The playlist parser's own first-line rule decides: blank lines are passed over, and the
    // first other line either is the header or fails as missingHeader.
    void scan()
    {
        while (!m_decided) {
            const auto line = m_reader.nextLine();
            if (!line)
                return;
            try {
                m_session.feed(*line);
            } catch (const M3UParseError &) {
                m_decided = true;
                return;
            }
            if (m_session.header()) {
                m_header = m_session.header();
                m_decided = true;
            }
        }
    }

    M3ULineReader m_reader;
    M3UStreamParser::Session m_session;
    qint64 m_bytes = 0;
    bool m_decided = false;
    std::optional<M3UHeader> m_header;
};

M3UHeader readLocalHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::open, path, file.error(), file.errorString());
    HeaderProbe probe;
    while (!probe.decided()) {
        char block[16 * 1024];
        const qint64 read = file.read(block, sizeof block);
        if (read < 0)
            throw FileError(FileError::Operation::read, path, file.error(), file.errorString());
        if (read == 0)
            break;
        probe.feed(QByteArrayView(block, read));
    }
    probe.finish();
    return probe.result();
}

QCoro::Task<M3UHeader> readRemoteHeader(Url url)
{
    auto probe = std::make_shared<HeaderProbe>();
    HTTPRequest request;
    request.url = std::move(url);
    request.timeout = M3UPlaylistSource::kHeaderTimeout;
    NetworkAccess::Limits limits;
    limits.requestTimeout = M3UPlaylistSource::kHeaderTimeout;
    // A session of its own, gone with this call, takes its transfer along however it ends.
    const std::shared_ptr<NetworkAccess> session = NetworkAccess::create(M3UPlaylistSource::kHeaderTimeout);
    // Named, not written inside the co_await: GCC 12 destroys the captures of a lambda written
    // in a co_await expression twice.
    const NetworkAccess::BodySink sink = [probe](QByteArrayView piece) -> std::exception_ptr {
        probe->feed(piece);
        if (probe->seenEnough())
            return std::make_exception_ptr(StopReading());
        return nullptr;
    };
    std::optional<HTTPResponse> response;
    try {
        response = co_await NetworkAccess::send(session, std::move(request), limits, sink, CancellationToken());
    } catch (const StopReading &) {
        co_return probe->result();
    } catch (const URLError &error) {
        throw M3UPlaylistError::network(error.code());
    }
    if (response && (response->statusCode < 200 || response->statusCode > 299))
        throw M3UPlaylistError::httpStatus(response->statusCode);
    probe->finish();
    co_return probe->result();
}

HTTPRequest downloadRequest(Url url)
{
    HTTPRequest request;
    request.url = std::move(url);
    request.timeout = M3UPlaylistSource::kDownloadTimeout;
    return request;
}

// The downloaded file of a playlist; a failed download reads as the playlist's own failure, not
// as the transport's.
QCoro::Task<QString> downloadFile(FileDownloader::Function download, Url url)
{
    QCoro::Task<QString> downloading = download(downloadRequest(std::move(url)), CancellationToken());
    try {
        co_return co_await downloading;
    } catch (const DownloadError &error) {
        throw M3UPlaylistError::fromDownload(error);
    }
}

bool isWebAddress(const Url &url)
{
    const QString scheme = url.scheme().value_or(QString());
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

} // namespace

M3UPlaylistSource::M3UPlaylistSource(
    Url url, FileDownloader::Function download, std::shared_ptr<M3UPlaylistDownloads> playlists)
    : m_url(std::move(url))
    , m_download(std::move(download))
    , m_playlists(std::move(playlists))
{ }

QCoro::Task<M3UHeader> M3UPlaylistSource::readHeader(Url url)
{
    if (url.isLocalFile())
        co_return readLocalHeader(url.toLocalFile());
    co_return co_await readRemoteHeader(std::move(url));
}

QCoro::Task<M3UHeader> M3UPlaylistSource::readHeader(Url url, std::shared_ptr<M3UPlaylistDownloads> playlists)
{
    if (url.isLocalFile() || !playlists)
        co_return co_await readHeader(std::move(url));
    const TemporaryFile downloaded(co_await downloadFile(playlists->function(), std::move(url)));
    co_return readLocalHeader(downloaded.path());
}

QCoro::Task<Stream<Channel>> M3UPlaylistSource::streamChannels() const
{
    return streamChannels(m_url, m_playlists ? m_playlists->function() : m_download);
}

QCoro::Task<Stream<EPGProgramme>> M3UPlaylistSource::fetchProgrammes(
    QSet<QString> channelIDs, DateInterval interval) const
{
    return fetchProgrammes(m_url, m_download, m_playlists, std::move(channelIDs), interval);
}

QCoro::Task<Stream<Channel>> M3UPlaylistSource::streamChannels(Url url, FileDownloader::Function download)
{
    QString path;
    TemporaryFile downloaded;
    if (url.isLocalFile()) {
        path = url.toLocalFile();
    } else {
        downloaded = TemporaryFile(co_await downloadFile(std::move(download), std::move(url)));
        path = downloaded.path();
    }
    Stream<Channel> channels
        = Stream<Channel>::fromWorker([path, downloaded = std::move(downloaded)](StreamWriter<Channel> &writer) {
              // Channels come far faster than one hand-over each would let them through: they
              // are handed over a block of the playlist at a time.
              M3UParallelParser::parseFileInBatches<Channel>(
                  path,
                  [](PlaylistEntry &&entry) -> std::optional<Channel> {
                      if (!M3UMediaClassifier::isLive(entry))
                          return std::nullopt;
                      return Channel::fromPlaylistEntry(std::move(entry));
                  },
                  [&writer](std::vector<Channel> &batch) {
                      if (!writer.pushAll(batch))
                          throw CancelledError();
                  },
                  writer.token(), M3UParallelParser::Options());
          });
    co_return channels;
}

QCoro::Task<Stream<EPGProgramme>> M3UPlaylistSource::fetchProgrammes(Url url, FileDownloader::Function download,
    std::shared_ptr<M3UPlaylistDownloads> playlists, QSet<QString> channelIDs, DateInterval interval)
{
    // The playlist that the same refresh has just fetched tells the guide's address without
    // asking the server again; otherwise the header is read on its own, which costs one line.
    std::optional<M3UHeader> header;
    if (playlists && !url.isLocalFile()) {
        if (std::optional<QString> recent = playlists->recentBody(url)) {
            const TemporaryFile body(*recent);
            header = readLocalHeader(body.path());
        }
    }
    if (!header)
        header = co_await readHeader(url);
    if (header->epgURLs.isEmpty())
        throw M3UPlaylistError::noEPGSource();
    const Url guide = header->epgURLs.first();

    if (isWebAddress(guide)) {
        QCoro::Task<Stream<EPGProgramme>> fetching
            = GuideFile::download(std::move(download), downloadRequest(guide), std::move(channelIDs), interval);
        try {
            co_return co_await fetching;
        } catch (const DownloadError &error) {
            throw M3UPlaylistError::fromDownload(error);
        }
    }
    const QString local = guide.isLocalFile() ? guide.toLocalFile() : QString();
    if (!url.isLocalFile() || !local.startsWith(u'/') || !QFileInfo(local).isFile()) {
        qCWarning(logEpg).noquote() << "Guide address not followed:" << Redaction::redact(guide.text());
        throw M3UPlaylistError::noEPGSource();
    }
    QCoro::Task<Stream<EPGProgramme>> reading = GuideFile::copy(local, std::move(channelIDs), interval);
    co_return co_await reading;
}
