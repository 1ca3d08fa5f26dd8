/*
 * Turns what a source says about a track into one name for the menus. A language code becomes a
 * QLocale language, and the naming then tries the table of German names, the source's title and
 * the place in the list, in that order. An unknown language is passed on as AnyLanguage, which the
 * table does not hold, so such a track falls through to its title. Nothing but constant tables is
 * kept between calls.
 */
#include "Player/Contract/TrackName.h"

#include <utility>

namespace {

// The languages that broadcasts and films carry most; anything else falls back to the title.
constexpr std::pair<QLocale::Language, const char16_t *> kGermanNames[] = {
    { QLocale::German, u"Deutsch" },
    { QLocale::SwissGerman, u"Schweizerdeutsch" },
    { QLocale::English, u"Englisch" },
    { QLocale::French, u"Französisch" },
    { QLocale::Italian, u"Italienisch" },
    { QLocale::Romansh, u"Rätoromanisch" },
    { QLocale::Spanish, u"Spanisch" },
    { QLocale::Portuguese, u"Portugiesisch" },
    { QLocale::Dutch, u"Niederländisch" },
    { QLocale::Danish, u"Dänisch" },
    { QLocale::Swedish, u"Schwedisch" },
    { QLocale::NorwegianBokmal, u"Norwegisch" },
    { QLocale::NorwegianNynorsk, u"Norwegisch" },
    { QLocale::Finnish, u"Finnisch" },
    { QLocale::Icelandic, u"Isländisch" },
    { QLocale::Polish, u"Polnisch" },
    { QLocale::Czech, u"Tschechisch" },
    { QLocale::Slovak, u"Slowakisch" },
    { QLocale::Slovenian, u"Slowenisch" },
    { QLocale::Hungarian, u"Ungarisch" },
    { QLocale::Romanian, u"Rumänisch" },
    { QLocale::Bulgarian, u"Bulgarisch" },
    { QLocale::Croatian, u"Kroatisch" },
    { QLocale::Serbian, u"Serbisch" },
    { QLocale::Bosnian, u"Bosnisch" },
    { QLocale::Albanian, u"Albanisch" },
    { QLocale::Macedonian, u"Mazedonisch" },
    { QLocale::Greek, u"Griechisch" },
    { QLocale::Turkish, u"Türkisch" },
    { QLocale::Russian, u"Russisch" },
    { QLocale::Ukrainian, u"Ukrainisch" },
    { QLocale::Arabic, u"Arabisch" },
    { QLocale::Hebrew, u"Hebräisch" },
    { QLocale::Persian, u"Persisch" },
    { QLocale::Kurdish, u"Kurdisch" },
    { QLocale::Hindi, u"Hindi" },
    { QLocale::Tamil, u"Tamil" },
    { QLocale::Chinese, u"Chinesisch" },
    { QLocale::Japanese, u"Japanisch" },
    { QLocale::Korean, u"Koreanisch" },
    { QLocale::Thai, u"Thailändisch" },
    { QLocale::Vietnamese, u"Vietnamesisch" },
    { QLocale::Latin, u"Latein" },
};

} // namespace

QString TrackName::germanLanguage(QLocale::Language language)
{
    // Both written forms of Norwegian give "Norwegisch", so two different languages can share one
    // name.
    for (const auto &[known, name] : kGermanNames)
        if (known == language)
            return QString::fromUtf16(name);
    return {};
}

QLocale::Language TrackName::languageOfCode(const QString &code)
{
    // Codes are compared in lower case without outer blanks, so " GER " matches "ger".
    const QString trimmed = code.trimmed().toLower();
    if (trimmed.isEmpty())
        return QLocale::AnyLanguage;
    // ISO 639-2 has two codes for some languages ("ger" beside "deu"); Qt knows the terminology
    // ones, and the bibliographic ones that differ are named here.
    static const std::pair<const char *, QLocale::Language> kBibliographic[] = {
        { "ger", QLocale::German },
        { "fre", QLocale::French },
        { "dut", QLocale::Dutch },
        { "gre", QLocale::Greek },
        { "cze", QLocale::Czech },
        { "slo", QLocale::Slovak },
        { "rum", QLocale::Romanian },
        { "alb", QLocale::Albanian },
        { "mac", QLocale::Macedonian },
        { "per", QLocale::Persian },
        { "chi", QLocale::Chinese },
        { "ice", QLocale::Icelandic },
        { "roh", QLocale::Romansh },
    };
    // These codes are tried before Qt: "ger" ends here with German, while "deu" matches no entry
    // and goes on to codeToLanguage.
    for (const auto &[bibliographic, language] : kBibliographic)
        if (trimmed == QLatin1String(bibliographic))
            return language;
    const QLocale::Language language = QLocale::codeToLanguage(trimmed);
    // C is Qt's neutral locale, not a language to show, so it counts as unknown like an empty
    // code.
    return language == QLocale::C ? QLocale::AnyLanguage : language;
}

QString TrackName::of(QLocale::Language language, const QString &title, int position)
{
    const QString named = germanLanguage(language);
    // A language with a German name hides the title: a German track titled "Kommentar" is listed
    // as "Deutsch".
    if (!named.isEmpty())
        return named;
    // A title of nothing but blanks counts as absent, so that no menu entry looks empty.
    const QString trimmed = title.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // position counts from 0 and the menu from 1: position 0 gives "Spur 1".
    return QStringLiteral("Spur %1").arg(position + 1);
}
