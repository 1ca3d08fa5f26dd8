#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

class DownloadError;

// A playlist or its guide could not be reached or named no guide. Transport codes are the
// URLError codes.
class M3UPlaylistError : public AppError
{
public:
    // In declared order; the payload of each case is noted beside it.
    enum class Case {
        httpStatus, // statusCode(): a status outside 200-299
        network, // urlErrorCode(): the transport failed before a response
        noEPGSource,
    };

    static M3UPlaylistError httpStatus(int statusCode);
    static M3UPlaylistError network(int urlErrorCode);
    static M3UPlaylistError noEPGSource();
    // A failed download of the playlist or its guide, with its status or transport code; 401 and
    // 403 are statuses like any other here.
    static M3UPlaylistError fromDownload(const DownloadError &error);

    Case errorCase() const { return m_case; }
    int statusCode() const { return m_code; }
    int urlErrorCode() const { return m_code; }

    QString userMessage() const override;
    QString debugDescription() const override;

    friend bool operator==(const M3UPlaylistError &a, const M3UPlaylistError &b)
    {
        return a.m_case == b.m_case && a.m_code == b.m_code;
    }

private:
    M3UPlaylistError(Case errorCase, int code)
        : m_case(errorCase)
        , m_code(code)
    { }

    Case m_case;
    int m_code = 0;
};
