#pragma once

#include <QString>
#include <QStringView>

// The one text comparison behind every search of channel names, programme titles and library
// names: case- and diacritic-insensitive containment, so that "zurich" finds "ZÜRICH". Stores
// keep the folded form of a searched column beside the original and look for the folded query in
// it; in-memory lists compare through contains().
class TextSearch
{
public:
    TextSearch() = delete;

    // Compatibility decomposition with every combining mark dropped, then case-folded: "Zürich"
    // and "ZURICH" both give "zurich", the ligature "ﬁ" gives "fi". Folding by the Unicode tables
    // alone keeps it independent of the process locale, so the folded column written at import
    // matches the query folded later.
    static QString folded(QStringView text);

    // Whether the folded query occurs anywhere in the folded text. The empty query occurs in
    // every text; callers trim queries and never search with an empty one.
    static bool contains(QStringView text, QStringView query);
};
