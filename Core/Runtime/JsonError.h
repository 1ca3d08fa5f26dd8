#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>
#include <QStringList>

// A failure to read or write a record as JSON. The cases follow the usual decoding-error model:
// a required key is missing (keyNotFound), a required value is null (valueNotFound), a value has
// the wrong JSON kind (typeMismatch), a value of the right kind cannot be taken as what it should
// be, such as a fraction where an integer belongs or an unknown raw value (dataCorrupted), and a
// value that JSON cannot hold, such as NaN, was handed to the writer (invalidValue).
//
// The coding path names the keys from the document's root down to the failing value; array
// elements appear as "Index <n>". Descriptions never quote the offending value, so that a secret
// read from a credential item cannot reach a log through an error.
//
// The user sees only the generic message: a caller that can say more (a backup that cannot be
// read, a keychain item that is damaged) throws its own error instead of passing this one on.
class JsonError : public AppError
{
public:
    enum class Case { keyNotFound, valueNotFound, typeMismatch, dataCorrupted, invalidValue };

    JsonError(Case errorCase, QStringList codingPath, QString description);

    Case errorCase() const { return m_case; }
    const QStringList &codingPath() const { return m_codingPath; }
    // The plain description of the failure, for example "Invalid number of keys found, expected one.".
    const QString &description() const { return m_description; }

    // "typeMismatch at [\"profiles\", \"Index 0\", \"kind\"]: Expected to decode String but found a number
    // instead."
    QString debugDescription() const override;

    // The description of an enumeration object that names no known case, or more than one.
    static QString invalidNumberOfKeysDescription();
    static QString caseName(Case errorCase);

private:
    Case m_case;
    QStringList m_codingPath;
    QString m_description;
};
