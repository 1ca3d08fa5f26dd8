#include "UI/Theme/BrandFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

void BrandFonts::registerFonts(const QString &folder)
{
    const QDir directory(folder);
    for (const auto *name : { "Geist-Regular", "Geist-Medium", "GeistMono-Regular" }) {
        const QString path = directory.filePath(QLatin1String(name) + QStringLiteral(".ttf"));
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}
