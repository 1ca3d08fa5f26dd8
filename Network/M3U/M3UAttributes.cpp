/*
 * Copies the tokenizer's views into a result that owns its strings.
 */
#include "Network/M3U/M3UAttributes.h"

M3UAttributes parseM3UAttributes(QStringView text, bool skipsLeadingField)
{
    M3UAttributes result;
    const auto title = scanM3UAttributes(text, skipsLeadingField, [&](QStringView key, QStringView value) {
        // Lower-casing first makes "Logo" and "LOGO" one key, whose later value wins.
        result.attributes.insert(key.toString().toLower(), value.toString());
    });
    if (title)
        result.title = title->toString();
    return result;
}
