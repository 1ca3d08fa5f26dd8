/*
 * Converts the search scope to and from its raw text and gives its display title. One table holds
 * both, so a new scope needs a single new row beside its enum value.
 */
#include "Core/Records/SearchScope.h"

#include "Core/Runtime/Enumeration.h"

#include <QHashFunctions>

namespace {

// The macro only marks the German titles for the translation tools and leaves the text as it is.
// Its context must equal the one that title() passes, or the lookup finds no translation.
constexpr EnumerationCase<SearchScope::Value> kCases[] = {
    { SearchScope::all, u"all", QT_TRANSLATE_NOOP("SearchScope", "Alles") },
    { SearchScope::live, u"live", QT_TRANSLATE_NOOP("SearchScope", "Live TV") },
    { SearchScope::movies, u"movies", QT_TRANSLATE_NOOP("SearchScope", "Filme") },
    { SearchScope::series, u"series", QT_TRANSLATE_NOOP("SearchScope", "Serien") },
    { SearchScope::programmes, u"programmes", QT_TRANSLATE_NOOP("SearchScope", "Sendungen") },
};

}

QString SearchScope::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<SearchScope> SearchScope::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<SearchScope, Value>(kCases, rawValue);
}

QList<SearchScope> SearchScope::allCases()
{
    return Enumeration::allCases<SearchScope, Value>(kCases);
}

QString SearchScope::title() const
{
    return Enumeration::title<Value>("SearchScope", kCases, m_value);
}

size_t qHash(SearchScope scope, size_t seed) noexcept
{
    return qHash(scope.rawValue(), seed);
}
