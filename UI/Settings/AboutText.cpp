/*
 * Supplies the about page's texts; version() passes the application's version through
 * versionText(), which puts a dash for an empty one.
 */
#include "UI/Settings/AboutText.h"

#include <QCoreApplication>

QString AboutText::version()
{
    // The property is CONSTANT, so the application version must be set before a view first reads
    // it.
    return versionText(QCoreApplication::applicationVersion());
}

QString AboutText::versionText(const QString &version)
{
    return version.isEmpty() ? QStringLiteral("–") : version;
}

QString AboutText::playerNote()
{
    // The holder as the library's own headers name it.
    return tr("Ondivo+ ist nur ein Player und liefert keine Sender oder Inhalte mit. Du verwendest deine eigenen "
              "Zugangsdaten. Für Formate, die Qt Multimedia nicht abspielt, nutzt die App libvlc "
              "(LGPL-2.1-or-later, VLC authors and VideoLAN).");
}
