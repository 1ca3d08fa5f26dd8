/*
 * Checks the device identity and the active profile against an ini file in a temporary folder. The
 * tests write through one UserDefaults object and read back through a newly built one, so the file
 * path is the state they share. The last test starts the test program a second time as a probe,
 * which opens the same file and prints both values for the parent to compare.
 */
#include "Data/UserData/DeviceIdentity.h"
#include "Data/UserData/UserDefaultsActiveProfileStore.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// The device identity and the active profile in the user defaults, and that a later process
// finds both where this one left them.

class UserDefaultsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Builds a new object on each call, so just the path connects a write with a later read.
    UserDefaults defaults() const { return UserDefaults::inFile(m_folder.filePath(QStringLiteral("defaults.ini"))); }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so a row starts with neither
    // key stored.
    void init() { QFile::remove(m_folder.filePath(QStringLiteral("defaults.ini"))); }

    void deviceIdentity_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("first launch") << std::optional<QString>() << false;
        // The optional holds an empty string, so the key is written here, unlike in the first row,
        // and an identity is still generated.
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        // Stored text is not validated: "abc" comes back unchanged, and the lower-case UUID below
        // is not turned into capitals.
        QTest::newRow("not a UUID") << std::optional<QString>(QStringLiteral("abc")) << true;
        QTest::newRow("lower-case UUID") << std::optional<QString>(
            QStringLiteral("5a0c3e55-1d2b-4f0e-9c41-7b9d2e6f1a03"))
                                         << true;
    }

    void deviceIdentity()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, kept);
        if (stored)
            defaults().setText(DeviceIdentity::key(), *stored);
        const QString identity = DeviceIdentity::current(defaults());
        if (kept) {
            QCOMPARE(identity, *stored);
        } else {
            // 32 hex digits and 4 hyphens make 36 characters, so a generated identity has no
            // braces.
            QCOMPARE(identity.size(), 36);
            QCOMPARE(identity, identity.toUpper());
            QVERIFY(!QUuid::fromString(identity).isNull());
        }
        // For a generated identity this holds only if the first call stored what it returned.
        QCOMPARE(DeviceIdentity::current(defaults()), identity);
        QCOMPARE(defaults().text(DeviceIdentity::key()), identity);
    }

    void activeProfileText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<QUuid>>("expected");
        const QUuid id = QUuid::fromString(QStringLiteral("5a0c3e55-1d2b-4f0e-9c41-7b9d2e6f1a03"));
        QTest::newRow("upper case") << QStringLiteral("5A0C3E55-1D2B-4F0E-9C41-7B9D2E6F1A03")
                                    << std::optional<QUuid>(id);
        QTest::newRow("lower case") << QStringLiteral("5a0c3e55-1d2b-4f0e-9c41-7b9d2e6f1a03")
                                    << std::optional<QUuid>(id);
        // Text that does not parse gives nullopt, not a null QUuid.
        QTest::newRow("not a UUID") << QStringLiteral("profil") << std::optional<QUuid>();
        QTest::newRow("empty") << QString() << std::optional<QUuid>();
    }

    void activeProfileText()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<QUuid>, expected);
        defaults().setText(QStringLiteral("activeProfileID"), stored);
        QCOMPARE(UserDefaultsActiveProfileStore(defaults()).activeProfileID(), expected);
    }

    void activeProfileIsStoredAsUpperCaseText()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("5a0c3e55-1d2b-4f0e-9c41-7b9d2e6f1a03"));
        UserDefaultsActiveProfileStore(defaults()).setActiveProfileID(id);
        QCOMPARE(
            defaults().text(QStringLiteral("activeProfileID")), QStringLiteral("5A0C3E55-1D2B-4F0E-9C41-7B9D2E6F1A03"));
        UserDefaultsActiveProfileStore(defaults()).setActiveProfileID(std::nullopt);
        // Clearing the profile removes the key instead of leaving an empty value behind.
        QVERIFY(!defaults().open()->contains(QStringLiteral("activeProfileID")));
    }

    void aLaterProcessReadsBoth()
    {
        const QUuid id = QUuid::createUuid();
        UserDefaultsActiveProfileStore(defaults()).setActiveProfileID(id);
        const QString identity = DeviceIdentity::current(defaults());

        QProcess later;
        later.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("UserDefaultsProbe"), m_folder.filePath(QStringLiteral("defaults.ini")) });
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(later.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The file holds the profile in capitals, but the probe prints the parsed QUuid, hence the
        // lower-case form here.
        QCOMPARE(lines, QStringList({ identity, id.toString(QUuid::WithoutBraces) }));
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)

// The later process of aLaterProcessReadsBoth: prints the device identity and the active profile
// it finds in the defaults file it is given.
static int probeUserDefaults(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The parent passes the probe's name before the path, yet the path is expected in argv[1], so
    // the name must be taken off before this function is called.
    if (argc < 2)
        return 2;
    const UserDefaults defaults = UserDefaults::inFile(QString::fromLocal8Bit(argv[1]));
    const std::optional<QUuid> active = UserDefaultsActiveProfileStore(defaults).activeProfileID();
    // The dash keeps the second line in place when no profile is stored.
    std::printf("%s\n%s\n", qPrintable(DeviceIdentity::current(defaults)),
        active ? qPrintable(active->toString(QUuid::WithoutBraces)) : "-");
    return 0;
}
// Registration happens during static initialisation, before main looks at its arguments; the
// variable exists just to trigger it.
[[maybe_unused]] static const bool probeRegistered = TestRegistry::add("UserDefaultsProbe", &probeUserDefaults);

#include "UserDefaultsTest.moc"
