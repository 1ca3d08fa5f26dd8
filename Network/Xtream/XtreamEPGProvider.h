#pragma once

#include "Core/Contracts/EPGProviding.h"
#include "Core/Records/DateInterval.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/XtreamCredentials.h"
#include "Core/Runtime/Stream.h"
#include "Network/Http/FileDownloader.h"
#include "Network/Http/HTTPClient.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

// The guide of a portal profile: the portal's whole XMLTV export from "/xmltv.php", downloaded to
// a file (guides are large), unpacked when it is gzip, and handed back as a stream of the
// programmes of the asked guide channel ids that overlap the asked interval.
class XtreamEPGProvider final : public EPGProviding
{
public:
    static constexpr double kRequestTimeout = 60;

    // download: fetches a request's body into a new temporary file and hands over that file
    // (FileDownloader::function() in the program).
    XtreamEPGProvider(XtreamCredentials credentials, FileDownloader::Function download);

    const XtreamCredentials &credentials() const { return m_credentials; }

    // Fails before any stream exists with XtreamError::invalidServerURL or with the download's
    // errors (invalidCredentials, httpStatus, network); no file is left behind then. Once
    // returned, the stream owns the downloaded file and removes it when it ends, fails or is
    // dropped; a broken XML guide ends the stream with XMLTVError, a broken gzip guide with
    // GzipError, after the programmes read before the fault.
    QCoro::Task<Stream<EPGProgramme>> fetchProgrammes(QSet<QString> channelIDs, DateInterval interval) const override;

    // GET <base>/xmltv.php?username=…&password=… with both values percent-encoded over the 66
    // unreserved characters, a 60-second time-out and no header of its own. Throws
    // XtreamError::invalidServerURL when the base address cannot take that path and query.
    HTTPRequest makeRequest() const;

private:
    // Works on a copy: the provider may be dropped while the call is under way.
    static QCoro::Task<Stream<EPGProgramme>> fetchWith(
        XtreamEPGProvider provider, QSet<QString> channelIDs, DateInterval interval);

    XtreamCredentials m_credentials;
    FileDownloader::Function m_download;
};
