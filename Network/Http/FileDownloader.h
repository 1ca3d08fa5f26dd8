#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Network/Http/HTTPClient.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// One-shot download of a request into a private temporary file: the transport of everything
// large (playlists, guides, the movie and series index). Unlike HTTPClient it judges the status;
// its failures are DownloadError, which each provider turns into its own error for the user.
class FileDownloader
{
public:
    struct Options
    {
        // Seconds without any data arriving.
        double requestTimeout = 60;
        // Seconds for the whole download.
        double resourceTimeout = 600;
        // Bytes of (decoded) body; a larger one stops the download.
        qint64 maxBytes = qint64(2) << 30; // NetworkAccess::kMaxBodyBytes
    };

    // The shape in which providers take the downloader.
    using Function = std::function<QCoro::Task<QString>(HTTPRequest, CancellationToken)>;

    // Streams the body, as it arrives, into a new file "zuvo-<UUID>.download" in the private
    // temporary folder (TemporaryFile) and returns its path; the caller owns the file from then
    // on and removes it when done. Every call has a session of its own, gone when the call ends.
    // Failures, after which no file of the call is left behind:
    // - DownloadError::network with the URLError code of a transport failure: no connection,
    //   host not found, time-out (requestTimeout without data or resourceTimeout in total), a
    //   body cut short, or URLError::dataLengthExceedsMaximum for a body past maxBytes;
    // - DownloadError::httpStatus for any status outside 200 ... 299, and httpStatus 0 when the
    //   answer is not an HTTP answer (a "file" or "data" address);
    // - TemporaryFileError or FileError, unchanged, when the file cannot be made or written;
    // - CancelledError when the token is cancelled.
    // Runs on the calling thread, which must run a Qt event loop.
    static QCoro::Task<QString> download(HTTPRequest request, CancellationToken cancellation, Options options);
    // With the usual limits: 60 s without data, 600 s in total, 2 GiB.
    static QCoro::Task<QString> download(HTTPRequest request, CancellationToken cancellation = {});

    // download() bound to these options, or to the usual ones.
    static Function function(Options options);
    static Function function();
};
