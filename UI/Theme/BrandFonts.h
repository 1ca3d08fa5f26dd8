#pragma once

#include <QString>

// The program's three faces: Geist Regular and Medium (family "Geist") and Geist Mono Regular.
class BrandFonts
{
public:
    // Registers the faces found in `folder` for this process, in a fixed order, and puts the
    // colour emoji face behind both families. A missing file or a face the font database refuses
    // is skipped without a message: text in that face falls back to the default face at the
    // style's size.
    static void registerFonts(const QString &folder);

    // The colour emoji face that scripts/setup installs (Debian's fonts-noto-color-emoji): the
    // Geist faces have no emoji, and group names of real playlists carry them ("📺 TV").
    static QString emojiFamily() { return QStringLiteral("Noto Color Emoji"); }
};
