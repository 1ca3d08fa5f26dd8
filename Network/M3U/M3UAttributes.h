#pragma once

#include "Network/M3U/M3UText.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// The key/value attributes and the title of an "#EXTINF:" or "#EXTM3U" line.
struct M3UAttributes
{
    // Keys lower-cased; values exactly as written between their delimiters, not trimmed. A key
    // written twice keeps its last value.
    QHash<QString, QString> attributes;
    // Absent when no unquoted comma stands where an attribute could start.
    std::optional<QString> title;

    friend bool operator==(const M3UAttributes &, const M3UAttributes &) = default;
};

// Splits the text after a directive into attributes and title. With skipsLeadingField (the
// "#EXTINF:" form) the duration in front is skipped first.
M3UAttributes parseM3UAttributes(QStringView text, bool skipsLeadingField);

// The tokenizer behind parseM3UAttributes, without copies: onAttribute(key, value) is called for
// every attribute in line order with the key as written (not yet lower-cased), and the title
// comes back with its blanks trimmed. Both views point into text.
//
// Separators are the space, the comma and "="; a double quote is special only as the first
// character of a value and there is no escape. A comma where an attribute could start begins
// the title, so commas inside quoted values never do.
template <class OnAttribute>
std::optional<QStringView> scanM3UAttributes(QStringView text, bool skipsLeadingField, OnAttribute &&onAttribute)
{
    const qsizetype end = text.size();
    qsizetype at = 0;
    if (skipsLeadingField) {
        while (at < end && text[at] != u' ' && text[at] != u',')
            ++at;
    }
    for (;;) {
        while (at < end && text[at] == u' ')
            ++at;
        if (at == end)
            return std::nullopt;
        if (text[at] == u',')
            return M3UText::trimmedBlanks(text.sliced(at + 1));

        const qsizetype keyStart = at;
        while (at < end && text[at] != u'=' && text[at] != u',' && text[at] != u' ')
            ++at;
        if (at == end)
            return std::nullopt;
        if (text[at] != u'=')
            continue;
        const QStringView key = text.sliced(keyStart, at - keyStart);
        ++at;

        if (at < end && text[at] == u'"') {
            ++at;
            const qsizetype close = text.indexOf(u'"', at);
            if (close < 0) {
                onAttribute(key, text.sliced(at));
                return std::nullopt;
            }
            onAttribute(key, text.sliced(at, close - at));
            at = close + 1;
            continue;
        }
        const qsizetype valueStart = at;
        while (at < end && text[at] != u' ' && text[at] != u',')
            ++at;
        onAttribute(key, text.sliced(valueStart, at - valueStart));
    }
}
