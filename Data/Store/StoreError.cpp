#include "Data/Store/StoreError.h"

#include "Core/Runtime/Redaction.h"

StoreError::StoreError(Case errorCase, QString storeName, QString operation, QString databaseText)
    : m_case(errorCase)
    , m_storeName(std::move(storeName))
    , m_operation(std::move(operation))
    // The database quotes file names and, rarely, parts of statements; never keep more than
    // the redacted text.
    , m_databaseText(Redaction::redact(databaseText))
{ }

namespace {

// What a store holds, in the words of the screens; the file names are the program's own.
QString contentOf(const QString &storeName)
{
    if (storeName == QLatin1String("Catalog"))
        return QStringLiteral("Senderlisten");
    if (storeName == QLatin1String("VOD"))
        return QStringLiteral("Filme und Serien");
    if (storeName == QLatin1String("EPG"))
        return QStringLiteral("Programmdaten");
    if (storeName == QLatin1String("UserData"))
        return QStringLiteral("Quellen, Favoriten und Ordner");
    return QStringLiteral("Daten");
}

} // namespace

QString StoreError::userMessage() const
{
    const QString content = contentOf(m_storeName);
    switch (m_case) {
    case Case::openFailed:
        return QStringLiteral("Die gespeicherten %1 lassen sich nicht lesen.").arg(content);
    case Case::newerSchema:
        return QStringLiteral("Die gespeicherten %1 stammen von einer neueren Version des Programms.").arg(content);
    case Case::statementFailed:
        return QStringLiteral("Beim Zugriff auf die gespeicherten %1 ist ein Fehler aufgetreten.").arg(content);
    case Case::encodingFailed:
        return QStringLiteral("Die %1 konnten nicht gespeichert werden.").arg(content);
    }
    return genericMessage();
}

QString StoreError::debugDescription() const
{
    QString text = m_storeName + QStringLiteral(": ") + m_operation;
    if (!m_databaseText.isEmpty())
        text += QStringLiteral(": ") + m_databaseText;
    return text;
}
