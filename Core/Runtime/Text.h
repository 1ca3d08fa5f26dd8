#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// Text helpers shared by every layer. Sources send numbers and ids as free text, so reading
// them is deliberately stricter than QString::toLongLong and friends, which accept blanks.
class Text
{
public:
    // 36 upper-case characters without braces: the one form a UUID takes outside memory.
    static QString uuidString(const QUuid &uuid);
    // Reads the 36-character form in either case; anything else (braces included) is none.
    static std::optional<QUuid> uuidFromString(QStringView text);

    // Optional "+" or "-" followed by ASCII digits only, within the signed 64-bit range.
    static std::optional<qint64> strictInteger(QStringView text);
    // A whole decimal number in the C locale (optional sign, digits, fraction, exponent);
    // blanks, other characters, infinity and NaN read as none.
    static std::optional<double> strictDecimal(QStringView text);

    // Blanks are the Unicode space separators and tab.
    static bool isBlank(QChar c);
    static QString trimmedBlanks(QStringView text);
    // White space and line breaks: blanks plus LF, VT, FF, CR, NEL and the line and paragraph
    // separators.
    static bool isWhitespaceOrNewline(QChar c);
    static QString trimmedWhitespaceAndNewlines(QStringView text);

    // Bytes from outside (a body, a file, a library's answer) as text. Unlike QString::fromUtf8,
    // a U+FEFF at the start is a character of the text like any other: a name or id stored with
    // one must read the same whichever road its bytes took. Malformed bytes become U+FFFD.
    static QString fromUtf8(QByteArrayView utf8);
    static QString fromUtf8(const char *utf8, qsizetype size) { return fromUtf8(QByteArrayView(utf8, size)); }

    // Orders two texts by their characters' code points, as the stores order text (the bytes
    // of UTF-8), not by UTF-16 code units, which put the characters beyond U+FFFF before
    // U+E000–U+FFFF. Negative, zero or positive, as a < b, a == b or a > b.
    static int compareCodePoints(QStringView a, QStringView b);
};
