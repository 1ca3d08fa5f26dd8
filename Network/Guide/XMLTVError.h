#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A guide that could not be read. It has no message of its own: whoever shows it uses the
// generic text.
class XMLTVError : public AppError
{
public:
    enum class Case {
        // No byte stream could be opened on the guide file.
        unreadableFile,
        // The XML reader stopped with an error.
        malformed,
    };

    static XMLTVError unreadableFile(QString path);
    static XMLTVError malformed(qint64 line, QString reason);

    Case errorCase() const { return m_case; }
    // unreadableFile: the local path of the guide file.
    const QString &path() const { return m_path; }
    // malformed: the reader's line number (from 1) and its description of the error.
    qint64 line() const { return m_line; }
    const QString &reason() const { return m_reason; }

    QString debugDescription() const override;

    friend bool operator==(const XMLTVError &a, const XMLTVError &b)
    {
        return a.m_case == b.m_case && a.m_path == b.m_path && a.m_line == b.m_line && a.m_reason == b.m_reason;
    }

private:
    XMLTVError(Case errorCase, QString path, qint64 line, QString reason);

    Case m_case;
    QString m_path;
    qint64 m_line = 0;
    QString m_reason;
};
