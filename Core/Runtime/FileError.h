#pragma once

#include "Core/Runtime/AppError.h"

#include <QFileDevice>
#include <QString>

// A file that could not be opened, read or written, with the platform's cause.
class FileError : public AppError
{
public:
    enum class Operation { open, read, write };

    FileError(Operation operation, QString path, QFileDevice::FileError code, QString reason);

    Operation operation() const { return m_operation; }
    const QString &path() const { return m_path; }
    QFileDevice::FileError code() const { return m_code; }
    // Qt's description of the failure.
    const QString &reason() const { return m_reason; }

    QString debugDescription() const override;

private:
    Operation m_operation;
    QString m_path;
    QFileDevice::FileError m_code;
    QString m_reason;
};
