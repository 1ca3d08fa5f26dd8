#include "UI/Library/VODFactLine.h"

#include <QStringList>

#include <charconv>

namespace {

// As printf's "%.1f" in the C locale, whatever the user's locale.
QString oneDecimal(double value)
{
    char buffer[64];
    const std::to_chars_result written
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

}

QString vodFactLine(const VODItem &item)
{
    QStringList parts;
    if (item.year)
        parts.append(*item.year);
    if (item.rating)
        parts.append(QStringLiteral("★ ") + oneDecimal(*item.rating));
    return parts.join(QStringLiteral(" · "));
}
