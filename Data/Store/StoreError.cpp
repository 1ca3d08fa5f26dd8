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

QString StoreError::userMessage() const
{
    switch (m_case) {
    case Case::openFailed:
        return QStringLiteral("Die Datenbank \"%1\" ist nicht lesbar.").arg(m_storeName);
    case Case::newerSchema:
        return QStringLiteral("Die Datenbank \"%1\" stammt von einer neueren Version des Programms.").arg(m_storeName);
    case Case::statementFailed:
        return QStringLiteral("Die Datenbank \"%1\" meldet einen Fehler.").arg(m_storeName);
    case Case::encodingFailed:
        return QStringLiteral("Die Daten konnten nicht in der Datenbank \"%1\" abgelegt werden.").arg(m_storeName);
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
