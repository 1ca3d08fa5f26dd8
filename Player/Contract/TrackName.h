#pragma once

#include <QLocale>
#include <QString>

// The name an audio or subtitle track has in the track menus, whichever engine lists it: the
// track's language in German ("Deutsch", "Englisch") where the source says which one it is,
// else the source's own title for the track, else "Spur N" by its place in the list. An engine's
// own label ("Track 1 - [German]") is never shown.
namespace TrackName {

// The German name of a language, empty for one we do not name.
QString germanLanguage(QLocale::Language language);
// A language code as sources write it: ISO 639-1 ("de") or -2 ("ger", "deu"), any case.
QLocale::Language languageOfCode(const QString &code);
QString of(QLocale::Language language, const QString &title, int position);

} // namespace TrackName
