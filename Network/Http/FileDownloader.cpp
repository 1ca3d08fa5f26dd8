/*
 * Streams a response body into a temporary file and gives its path to the caller only when the
 * status is 200 to 299. The shorter download() and both function() forms end in the three-argument
 * download(), which does the work. URLError becomes DownloadError there; other exceptions pass
 * through as they are.
 */
#include "Network/Http/FileDownloader.h"

#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Network/Http/DownloadError.h"
#include "Network/Http/NetworkAccess.h"
#include "Network/Http/URLError.h"

#include <QFile>

QCoro::Task<QString> FileDownloader::download(HTTPRequest request, CancellationToken cancellation, Options options)
{
    cancellation.throwIfCancelled();
    // Taken before the request is moved into send(), as the refusal logged at the end still needs
    // the address.
    const QString redactedAddress = Redaction::redact(request.url.text());

    // Removed by its destructor on every way out but the successful one.
    TemporaryFile destination = TemporaryFile::create(TemporaryFile::Kind::download);
    // Declared after destination, so when an exception unwinds, the file is closed before it is
    // removed.
    QFile file(destination.path());
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(FileError::Operation::open, file.fileName(), file.error(), file.errorString());
    // Hands a failure back instead of throwing it; a short write counts as one.
    const auto write = [&file](QByteArrayView piece) -> std::exception_ptr {
        if (file.write(piece.data(), piece.size()) == piece.size())
            return nullptr;
        return std::make_exception_ptr(
            FileError(FileError::Operation::write, file.fileName(), file.error(), file.errorString()));
    };

    NetworkAccess::Limits limits;
    limits.requestTimeout = options.requestTimeout;
    limits.resourceTimeout = options.resourceTimeout;
    limits.maxBodyBytes = options.maxBytes;
    const std::shared_ptr<NetworkAccess> session = NetworkAccess::create(options.requestTimeout);

    std::optional<HTTPResponse> response;
    try {
        response = co_await NetworkAccess::send(session, std::move(request), limits, write, std::move(cancellation));
    } catch (const URLError &error) {
        throw DownloadError::network(error.code());
    }
    // QFile buffers writes, so a full disk may show only here.
    if (!file.flush())
        throw FileError(FileError::Operation::write, file.fileName(), file.error(), file.errorString());
    file.close();

    // Without a response the status is 0, which fails the range check and ends as httpStatus(0).
    const int status = response ? response->statusCode : 0;
    if (status >= 200 && status <= 299)
        co_return destination.release();

    qCWarning(logNetwork).noquote() << "Download refused with status" << status << redactedAddress;
    throw DownloadError::httpStatus(status);
}

QCoro::Task<QString> FileDownloader::download(HTTPRequest request, CancellationToken cancellation)
{
    return download(std::move(request), std::move(cancellation), Options());
}

FileDownloader::Function FileDownloader::function()
{
    return function(Options());
}

FileDownloader::Function FileDownloader::function(Options options)
{
    // Captured by value, so the returned function can outlive this call.
    return [options](HTTPRequest request, CancellationToken cancellation) {
        return download(std::move(request), std::move(cancellation), options);
    };
}
