/*
 * Turns a JSON failure's case, coding path and description into one diagnostic line, with the case
 * name first and the location before the description.
 */
#include "Core/Runtime/JsonError.h"

JsonError::JsonError(Case errorCase, QStringList codingPath, QString description)
    : m_case(errorCase)
    , m_codingPath(std::move(codingPath))
    , m_description(std::move(description))
{ }

QString JsonError::debugDescription() const
{
    QString where;
    // An empty path means the root value itself failed, so words stand in for a bare "[]".
    if (m_codingPath.isEmpty()) {
        where = QStringLiteral("the top level");
    } else {
        QStringList quoted;
        quoted.reserve(m_codingPath.size());
        for (const QString &key : m_codingPath)
            quoted.append(u'"' + key + u'"');
        where = u'[' + quoted.join(QStringLiteral(", ")) + u']';
    }
    return caseName(m_case) + QStringLiteral(" at ") + where + QStringLiteral(": ") + m_description;
}

QString JsonError::invalidNumberOfKeysDescription()
{
    return QStringLiteral("Invalid number of keys found, expected one.");
}

QString JsonError::caseName(Case errorCase)
{
    // Without a default label, compilers that check enum switches can warn when a new case has no
    // name here; the empty string is left for values outside the enumeration.
    switch (errorCase) {
    case Case::keyNotFound:
        return QStringLiteral("keyNotFound");
    case Case::valueNotFound:
        return QStringLiteral("valueNotFound");
    case Case::typeMismatch:
        return QStringLiteral("typeMismatch");
    case Case::dataCorrupted:
        return QStringLiteral("dataCorrupted");
    case Case::invalidValue:
        return QStringLiteral("invalidValue");
    }
    return QString();
}
