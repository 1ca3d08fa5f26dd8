#pragma once

#include <QLocale>
#include <QStringList>

// Qt's own texts (the file dialogs, the standard buttons, everything Qt's modules write) in the
// program's language. Without them a German window opens dialogs that say "Open" and "Cancel".
class QtTranslations
{
public:
    // The catalogues of the Qt modules whose texts the program shows, in the order they are asked.
    static QStringList catalogues();

    // Installs the catalogues for `locale` from Qt's translations folder into the application
    // and returns the names of those found. A missing catalogue (the translations package not
    // installed) leaves that module's texts in English, with a note in the log. For German, the
    // labels those catalogues lack are added.
    static QStringList install(const QLocale &locale);

    // The same from `folder`.
    static QStringList install(const QLocale &locale, const QString &folder);
};
