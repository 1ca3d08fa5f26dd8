/*
 * Words a rejected playlist twice, in German for the user and as a stable case name for debugging,
 * switching on m_case.
 */
#include "Network/M3U/M3UParseError.h"

QString M3UParseError::userMessage() const
{
    switch (m_case) {
    case Case::missingHeader:
        return QStringLiteral("Die Datei ist keine gültige M3U-Playlist.");
    }
    return genericMessage();
}

QString M3UParseError::debugDescription() const
{
    switch (m_case) {
    case Case::missingHeader:
        return QStringLiteral("M3UParseError.missingHeader");
    }
    return QString();
}
