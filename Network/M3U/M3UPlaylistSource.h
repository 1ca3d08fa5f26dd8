#pragma once

#include "Core/Contracts/EPGProviding.h"
#include "Core/Contracts/LiveCatalogStreaming.h"
#include "Core/Records/Channel.h"
#include "Core/Records/DateInterval.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Stream.h"
#include "Core/Runtime/Url.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UHeader.h"
#include "Network/M3U/M3UPlaylistDownloads.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <memory>

// The provider of a profile whose source is an M3U playlist, a web address or a local file the
// user picked: its live channels, streamed while the playlist is parsed, and the guide that the
// playlist's header names. A value made for one use; every call starts from the address again.
//
// The guide address comes from the playlist, so the playlist decides where it points. For a
// playlist from the network only http and https guides are followed; a "file" guide only when
// the playlist itself is a local file, and only when it is an absolute path to a regular file.
// Any other guide address counts as none.
class M3UPlaylistSource : public LiveCatalogStreaming, public EPGProviding
{
public:
    // Seconds the header reader waits for data.
    static constexpr double kHeaderTimeout = 30;
    // Seconds a playlist or guide download waits for data.
    static constexpr double kDownloadTimeout = 60;

    // download makes a local file of a request (FileDownloader::download); the file it returns
    // belongs to this source, which removes it after use. With playlists, the playlist itself is
    // fetched through them, so that the other readers of one sign-in or refresh share its body;
    // the guide is downloaded with download.
    M3UPlaylistSource(
        Url url, FileDownloader::Function download, std::shared_ptr<M3UPlaylistDownloads> playlists = nullptr);

    const Url &url() const { return m_url; }
    const FileDownloader::Function &download() const { return m_download; }

    // Reads only as far as the first non-empty line of the playlist, which must be an "#EXTM3U"
    // line, and gives its guide addresses: the check at sign-in that an address is a playlist.
    // Throws M3UParseError::missingHeader, M3UPlaylistError::httpStatus or ::network for an
    // address on the network, and FileError unchanged for a local file.
    static QCoro::Task<M3UHeader> readHeader(Url url);
    // The same check from the whole playlist fetched through playlists, so that the first load
    // after the sign-in reads the body that the check downloaded. Failures as readHeader(Url).
    static QCoro::Task<M3UHeader> readHeader(Url url, std::shared_ptr<M3UPlaylistDownloads> playlists);

    // The live entries of the playlist as channels, in playlist order; movies and episodes are
    // left out. The download fails the call itself; a playlist without header, or one that
    // cannot be read, ends the stream with that failure. A downloaded playlist is removed when
    // the stream ends, fails or is dropped; a local one is read in place and kept.
    QCoro::Task<Stream<Channel>> streamChannels() const override;

    // The programmes of the guide that the header names first (unpacked when it is gzip). Throws
    // M3UPlaylistError::noEPGSource when the header names none that may be followed, and the
    // failures of the header reader, the download, the copy of a local guide and the unpacking.
    QCoro::Task<Stream<EPGProgramme>> fetchProgrammes(QSet<QString> channelIDs, DateInterval interval) const override;

private:
    static QCoro::Task<Stream<Channel>> streamChannels(Url url, FileDownloader::Function download);
    static QCoro::Task<Stream<EPGProgramme>> fetchProgrammes(Url url, FileDownloader::Function download,
        std::shared_ptr<M3UPlaylistDownloads> playlists, QSet<QString> channelIDs, DateInterval interval);

    Url m_url;
    FileDownloader::Function m_download;
    std::shared_ptr<M3UPlaylistDownloads> m_playlists;
};
