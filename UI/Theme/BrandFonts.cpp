#include "UI/Theme/BrandFonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

void BrandFonts::registerFonts(const QString &folder)
{
    const QDir directory(folder);
    for (const auto *name : { "Geist-Regular", "Geist-Medium", "GeistMono-Regular" }) {
        const QString path = directory.filePath(QLatin1String(name) + QStringLiteral(".ttf"));
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    // A substitute is the first face asked for a character the family lacks, before whatever
    // the system's font configuration would pick (often a face without emoji, drawn as boxes).
    for (const auto *family : { "Geist", "Geist Mono" }) {
        if (!QFont::substitutes(QLatin1String(family)).contains(emojiFamily()))
            QFont::insertSubstitution(QLatin1String(family), emojiFamily());
    }
}
