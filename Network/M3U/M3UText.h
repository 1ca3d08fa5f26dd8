#pragma once

#include "Core/Runtime/Text.h"

#include <QStringView>

// Text tests of the playlist hot path. They give the same answers as Text's helpers but look at
// the character category only outside ASCII, and they trim views instead of copying.
namespace M3UText {

inline bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || u == u'\t';
    return Text::isBlank(c);
}

inline bool isWhitespaceOrNewline(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || u == u'\t' || (u >= 0x0A && u <= 0x0D);
    return Text::isWhitespaceOrNewline(c);
}

template <class Predicate> QStringView trimmed(QStringView text, Predicate trims)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text[begin]))
        ++begin;
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

inline QStringView trimmedBlanks(QStringView text)
{
    return trimmed(text, isBlank);
}

inline QStringView trimmedWhitespaceAndNewlines(QStringView text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

inline bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// True when the ASCII text, lower-cased, equals lower (which is lower case already).
inline bool equalsLowered(QStringView asciiText, QStringView lower)
{
    if (asciiText.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < asciiText.size(); ++i) {
        char16_t c = asciiText[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != lower[i].unicode())
            return false;
    }
    return true;
}

} // namespace M3UText
