#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A download into a file that failed on its way: the transport gave up before the body was
// complete, or the server answered with a status outside 200 ... 299. It has no message of its
// own: each provider turns it into its own error, whose message names what it was downloading.
class DownloadError : public AppError
{
public:
    // In declared order; the payload of each case is noted beside it.
    enum class Case {
        httpStatus, // statusCode(): a status outside 200-299 (401 and 403 included), or 0 when
                    // the answer was not an HTTP answer
        network, // urlErrorCode(): a URLError code, the transport failed
    };

    static DownloadError httpStatus(int statusCode);
    static DownloadError network(int urlErrorCode);

    Case errorCase() const { return m_case; }
    int statusCode() const { return m_code; }
    int urlErrorCode() const { return m_code; }

    QString debugDescription() const override;

    friend bool operator==(const DownloadError &a, const DownloadError &b)
    {
        return a.m_case == b.m_case && a.m_code == b.m_code;
    }

private:
    DownloadError(Case errorCase, int code)
        : m_case(errorCase)
        , m_code(code)
    { }

    Case m_case;
    int m_code = 0;
};
