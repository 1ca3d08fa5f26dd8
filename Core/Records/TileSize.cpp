/*
 * Ties each tile size to its raw text, its translatable title and its scale factor. One table
 * feeds the raw value, the parsing, the list of cases and the title, while scale() has a switch of
 * its own, so a new size needs an entry in both.
 */
#include "Core/Records/TileSize.h"

#include "Core/Runtime/Enumeration.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

// QT_TRANSLATE_NOOP only marks the titles for extraction. Its context has to match the one title()
// passes, or the lookup would miss the translation.
constexpr EnumerationCase<TileSize::Value> kCases[] = {
    { TileSize::compact, u"compact", QT_TRANSLATE_NOOP("TileSize", "Kompakt") },
    { TileSize::regular, u"regular", QT_TRANSLATE_NOOP("TileSize", "Normal") },
    { TileSize::large, u"large", QT_TRANSLATE_NOOP("TileSize", "Gross") },
};

}

QString TileSize::rawValue() const
{
    return Enumeration::rawValue<Value>(kCases, m_value);
}

std::optional<TileSize> TileSize::fromRawValue(QStringView rawValue)
{
    return Enumeration::fromRawValue<TileSize, Value>(kCases, rawValue);
}

QList<TileSize> TileSize::allCases()
{
    return Enumeration::allCases<TileSize, Value>(kCases);
}

QString TileSize::title() const
{
    return Enumeration::title<Value>("TileSize", kCases, m_value);
}

double TileSize::scale() const
{
    // A base width of 200 becomes 160, 200 or 250.
    switch (m_value) {
    case compact:
        return 0.8;
    case regular:
        return 1.0;
    case large:
        return 1.25;
    }
    Q_UNREACHABLE();
    return 1.0;
}

size_t qHash(TileSize size, size_t seed) noexcept
{
    return qHash(size.rawValue(), seed);
}
