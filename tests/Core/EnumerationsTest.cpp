#include "Core/Records/AccentChoice.h"
#include "Core/Records/AppearanceMode.h"
#include "Core/Records/AspectMode.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/HomeSection.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/ProfileKind.h"
#include "Core/Records/TileSize.h"
#include "Core/Records/VODKind.h"

#include <QMetaEnum>
#include <QtTest>

namespace {

// What QML sees of an enumeration: its keys in declaration order. The raw values written to
// files are the same words, so a view and a stored setting never disagree.
template <typename Enum> void compareWithMetaEnum()
{
    const QMetaEnum meta = QMetaEnum::fromType<typename Enum::Value>();
    QStringList keys;
    for (int i = 0; i < meta.keyCount(); ++i) {
        keys.append(QString::fromLatin1(meta.key(i)));
        QCOMPARE(meta.value(i), i);
    }
    QStringList rawValues;
    for (const Enum entry : Enum::allCases()) {
        rawValues.append(entry.rawValue());
        QCOMPARE(Enum::fromRawValue(entry.rawValue()), entry);
    }
    QCOMPARE(rawValues, keys);
    QCOMPARE(Enum::fromRawValue(u""), std::nullopt);
    QCOMPARE(Enum::fromRawValue(rawValues.first().toUpper()), std::nullopt);
}

}

class EnumerationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaEnumsMatchTheRawValues()
    {
        compareWithMetaEnum<AccentChoice>();
        compareWithMetaEnum<AppearanceMode>();
        compareWithMetaEnum<AspectMode>();
        compareWithMetaEnum<GroupArea>();
        compareWithMetaEnum<HomeSection>();
        compareWithMetaEnum<PlaybackTarget::Kind>();
        compareWithMetaEnum<ProfileKind>();
        compareWithMetaEnum<TileSize>();
        compareWithMetaEnum<VODKind>();
    }

    void titlesStayGerman()
    {
        QCOMPARE(TileSize(TileSize::large).title(), QStringLiteral("Gross"));
        QCOMPARE(AspectMode(AspectMode::fill).title(), QStringLiteral("F\u00FCllen"));
        QCOMPARE(AccentChoice(AccentChoice::green).title(), QStringLiteral("Gr\u00FCn"));
        QCOMPARE(HomeSection(HomeSection::lastChannel).title(), QStringLiteral("Zuletzt gesehen"));
        QCOMPARE(GroupArea(GroupArea::live).title(), QStringLiteral("Live TV"));
    }
};

QTEST_GUILESS_MAIN(EnumerationsTest)
#include "EnumerationsTest.moc"
