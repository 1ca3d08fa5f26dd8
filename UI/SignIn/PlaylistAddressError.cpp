/*
 * Each text is chosen by the stored case: the user's passes through the translator, the debug one
 * stays fixed, and a value outside the enumeration gets a general text.
 */
#include "UI/SignIn/PlaylistAddressError.h"

#include <QCoreApplication>

QString PlaylistAddressError::userMessage() const
{
    switch (m_case) {
    case Case::invalid:
        return QCoreApplication::translate("PlaylistAddressError", "Die Playlist-Adresse ist ungültig.");
    }
    return genericMessage();
}

QString PlaylistAddressError::debugDescription() const
{
    switch (m_case) {
    case Case::invalid:
        return QStringLiteral("PlaylistAddressError.invalid");
    }
    return QStringLiteral("PlaylistAddressError");
}
