/*
 * Exercises TemporaryFile against a real file system: the names and modes of what it creates, who
 * removes a file, and which occupants of its per-user folder it accepts. QtTest runs init() and
 * cleanup() around each test function and data row, so m_base and the TMPDIR variable pointing
 * into it are fresh each time. expectedFolder() works out the folder from m_base and the effective
 * user id, and modeOf() asks the system for permission bits, so neither relies on the class under
 * test.
 */
#include "Core/Runtime/TemporaryFile.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat() judges a symbolic link by itself and not by its target. The mask drops the file type
// bits. A failed call gives 0, which equals neither 0600 nor 0700, so a missing path fails the
// comparisons below.
mode_t modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Sets the process umask for one scope; creation must not depend on it.
class Umask
{
public:
    // umask() returns the mask it replaces, and the destructor puts that one back. This also
    // happens when a failing QCOMPARE returns from the test early.
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    { }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

class TemporaryFileTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_base;

    // Reads m_base, so it may be called only between init() and cleanup().
    QString expectedFolder() const { return m_base->filePath(QStringLiteral("ondivo-%1").arg(::geteuid())); }

private Q_SLOTS:
    // Every test gets a system temporary location of its own.
    void init()
    {
        m_base = std::make_unique<QTemporaryDir>();
        QVERIFY(m_base->isValid());
        // QDir::tempPath() reads TMPDIR on Unix, which moves the temporary location into m_base.
        qputenv("TMPDIR", QFile::encodeName(m_base->path()));
    }

    void cleanup()
    {
        qunsetenv("TMPDIR");
        // Destroying the QTemporaryDir deletes the directory together with whatever the test left
        // in it.
        m_base.reset();
    }

    void createsPrivateFiles_data()
    {
        QTest::addColumn<TemporaryFile::Kind>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("download") << TemporaryFile::Kind::download << ".download";
        QTest::newRow("xml") << TemporaryFile::Kind::xml << ".xml";
    }

    void createsPrivateFiles()
    {
        QFETCH(TemporaryFile::Kind, kind);
        QFETCH(QString, suffix);
        // A umask that would take the owner's own bits away.
        const Umask umask(0277);
        // Under the mask 0277 a plain request for 0600 would end as 0400, and one for 0700 as
        // 0500. The modes checked below therefore hold only if they do not depend on the mask.
        const TemporaryFile first = TemporaryFile::create(kind);
        const TemporaryFile second = TemporaryFile::create(kind);

        const QFileInfo info(first.path());
        QCOMPARE(info.absolutePath(), expectedFolder());
        // The name is matched from end to end: the prefix, a UUID in capitals without braces, then
        // the suffix. The suffix is escaped because its dot would otherwise match any character.
        const QRegularExpression name(
            QStringLiteral("^zuvo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")
            + QRegularExpression::escape(suffix) + QStringLiteral("$"));
        QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        QVERIFY(first.path() != second.path());
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), 0);
        QCOMPARE(modeOf(first.path()), mode_t(0600));
        QCOMPARE(modeOf(expectedFolder()), mode_t(0700));
    }

    void ownerRemovesItsFile()
    {
        QString path;
        {
            const TemporaryFile file = TemporaryFile::create(TemporaryFile::Kind::download);
            path = file.path();
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(!QFile::exists(path));

        // Handed on: the first owner lets go, the next one removes it.
        TemporaryFile first = TemporaryFile::create(TemporaryFile::Kind::xml);
        // After release() the object holds nothing, so assigning an empty one over it must leave
        // the file in place. Constructing from the path makes next the owner, and the end of its
        // scope removes the file.
        path = first.release();
        QVERIFY(first.isNull());
        first = TemporaryFile();
        QVERIFY(QFile::exists(path));
        {
            const TemporaryFile next(path);
        }
        QVERIFY(!QFile::exists(path));

        // Moving hands the file over; assigning over an owner removes what it held.
        TemporaryFile a = TemporaryFile::create(TemporaryFile::Kind::xml);
        const QString aPath = a.path();
        TemporaryFile b = std::move(a);
        QVERIFY(a.isNull());
        QCOMPARE(b.path(), aPath);
        // b still owns the file that came from a, so the assignment has to remove that file before
        // or while it takes the new one.
        b = TemporaryFile::create(TemporaryFile::Kind::xml);
        QVERIFY(!QFile::exists(aPath));
        QVERIFY(QFile::exists(b.path()));

        // Already gone: removing again is silent.
        QVERIFY(QFile::remove(b.path()));
        b.remove();
        QVERIFY(b.isNull());
    }

    void neverTakesOverWhatIsAlreadyThere()
    {
        // The folder must exist after this call, since the test writes into it directly.
        const QString folder = TemporaryFile::privateFolder();
        const QString existing = QDir(folder).filePath(QStringLiteral("zuvo-existing.download"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        try {
            const TemporaryFile file = TemporaryFile::createExclusively(existing);
            // Reached only when no exception came. QFAIL records the failure and returns from the
            // test.
            QFAIL("an existing file was taken over");
        } catch (const TemporaryFileError &error) {
            QCOMPARE(error.errorCase, TemporaryFileError::Case::cannotCreateFile);
            QCOMPARE(error.path, existing);
        }
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));

        // A dangling link must not make us create its target.
        const QString target = m_base->filePath(QStringLiteral("target"));
        const QString link = QDir(folder).filePath(QStringLiteral("zuvo-link.xml"));
        // The link is made although its target does not exist. An ordinary creating open would
        // follow it and create the target, which the last check rules out.
        QVERIFY(QFile::link(target, link));
        QVERIFY_THROWS_EXCEPTION(TemporaryFileError, TemporaryFile::createExclusively(link));
        QVERIFY(!QFile::exists(target));
    }

    void checksThePrivateFolder_data()
    {
        QTest::addColumn<QString>("occupant");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("loose directory of ours") << "directory" << true;
        QTest::newRow("link to a directory") << "link" << false;
        QTest::newRow("plain file") << "file" << false;
        QTest::newRow("directory of another user") << "foreign" << false;
    }

    void checksThePrivateFolder()
    {
        QFETCH(QString, occupant);
        QFETCH(bool, accepted);
        const QByteArray folder = QFile::encodeName(expectedFolder());
        if (occupant == u"directory") {
            QCOMPARE(::mkdir(folder.constData(), 0755), 0);
            // mkdir() filters its mode through the umask, so under 0077 the directory would
            // already be 0700 and the row would test nothing. chmod() sets 0755 regardless.
            QCOMPARE(::chmod(folder.constData(), 0755), 0);
        } else if (occupant == u"link") {
            const QString elsewhere = m_base->filePath(QStringLiteral("elsewhere"));
            QVERIFY(QDir().mkdir(elsewhere));
            QVERIFY(QFile::link(elsewhere, expectedFolder()));
        } else if (occupant == u"file") {
            QFile file(expectedFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // Only root may give a directory away, so for other users this row is skipped and not
            // failed.
            if (::geteuid() != 0)
                QSKIP("giving a directory to another user needs root");
            QCOMPARE(::mkdir(folder.constData(), 0700), 0);
            QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
        }

        if (accepted) {
            // A directory that is ours but too open is tightened to 0700 and then used, not
            // refused.
            QCOMPARE(TemporaryFile::privateFolder(), expectedFolder());
            QCOMPARE(modeOf(expectedFolder()), mode_t(0700));
            const TemporaryFile file = TemporaryFile::create(TemporaryFile::Kind::download);
            QVERIFY(QFile::exists(file.path()));
            return;
        }
        try {
            const TemporaryFile file = TemporaryFile::create(TemporaryFile::Kind::download);
            QFAIL("an unsafe folder was used");
        } catch (const TemporaryFileError &error) {
            QCOMPARE(error.errorCase, TemporaryFileError::Case::unsafeFolder);
            QCOMPARE(error.userMessage(), AppError::genericMessage());
        }
        // In the link row nothing may have been created behind the link. The other refused rows
        // never make this directory, so there is nothing to find in it.
        QVERIFY(QDir(m_base->filePath(QStringLiteral("elsewhere"))).isEmpty());
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The moc output is included
// because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TemporaryFileTest)
#include "TemporaryFileTest.moc"
