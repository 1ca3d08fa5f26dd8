/*
 * Derives a group tile's symbol and count line from three plain inputs. The setters drop a value
 * that is already set and otherwise emit the one changed() signal that all properties share, so
 * bindings to symbol and countText are evaluated again after any input changes.
 */
#include "UI/Live/CategoryTileText.h"

#include <array>
#include <initializer_list>

CategoryTileText::CategoryTileText(QObject *parent)
    : QObject(parent)
{ }

void CategoryTileText::setGroupName(const QString &name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    Q_EMIT changed();
}

void CategoryTileText::setChannelCount(int count)
{
    if (m_channelCount == count)
        return;
    m_channelCount = count;
    Q_EMIT changed();
}

void CategoryTileText::setLocked(bool locked)
{
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    Q_EMIT changed();
}

QString CategoryTileText::symbolName(const QString &groupName)
{
    struct SymbolRow
    {
        std::initializer_list<const char16_t *> keywords;
        const char *symbol;
    };
    // The order of the rows is the priority: "Kinderfilme" holds both "kind" and "film" and gets
    // the children's symbol, because that row stands first. Keywords must be lower case, or they
    // never match the lowered name.
    static const std::array<SymbolRow, 7> table { {
        { { u"sport", u"dazn", u"liga", u"premier" }, "sportscourt" },
        { { u"news", u"nachricht", u"info" }, "newspaper" },
        { { u"kind", u"kids", u"junior", u"cartoon" }, "figure.and.child.holdinghands" },
        { { u"film", u"movie", u"kino", u"cinema" }, "film" },
        { { u"music", u"musik", u"radio" }, "music.note" },
        { { u"doku", u"doc", u"natur", u"history" }, "globe.europe.africa" },
        { { u"adult", u"xxx", u"18" }, "lock" },
    } };
    // Full Unicode lower-casing, no locale rules; the keywords then match as plain substrings.
    const QString lowered = groupName.toLower();
    for (const SymbolRow &row : table) {
        for (const char16_t *keyword : row.keywords) {
            if (lowered.contains(QStringView(keyword), Qt::CaseSensitive))
                return QString::fromLatin1(row.symbol);
        }
    }
    return QStringLiteral("tv");
}

QString CategoryTileText::countText(qint64 count)
{
    // A plain %1 adds no thousands separators: 1200 gives "1200 Sender".
    return tr("%1 Sender").arg(count);
}
