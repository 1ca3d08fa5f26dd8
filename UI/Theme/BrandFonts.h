#pragma once

#include <QString>

// The program's three faces: Geist Regular and Medium (family "Geist") and Geist Mono Regular.
class BrandFonts
{
public:
    // Registers the faces found in `folder` for this process, in a fixed order. A missing file
    // or a face the font database refuses is skipped without a message: text in that face falls
    // back to the default face at the style's size.
    static void registerFonts(const QString &folder);
};
