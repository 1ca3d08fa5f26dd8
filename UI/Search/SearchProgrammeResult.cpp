/*
 * Builds the row id and the hash of a programme found by the search.
 */
#include "UI/Search/SearchProgrammeResult.h"

#include <QHashFunctions>
#include <QLocale>

QString SearchProgrammeResult::id() const
{
    QString start = QString::number(programme.start.secondsSince1970, 'f', QLocale::FloatingPointShortest);
    if (!start.contains(u'.'))
        start += QStringLiteral(".0");
    return channel.id + u'@' + start;
}

size_t qHash(const SearchProgrammeResult &result, size_t seed) noexcept
{
    // Covers the same two members as the defaulted equality, so equal results hash alike.
    return qHashMulti(seed, result.programme, result.channel);
}
