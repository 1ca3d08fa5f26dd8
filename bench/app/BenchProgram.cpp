/*
 * Runs a tool and the program it starts apart from the user's own session and files. The tool
 * first restarts itself under a private session bus; the inner run then creates a Home, starts a
 * Keyring with that home's environment and saves credentials before it launches the program with
 * the same environment. Afterwards the program's log is filtered for warnings, which relies on the
 * message pattern set in that environment.
 */
#include "bench/app/BenchProgram.h"

#include "Core/Runtime/Text.h"
#include "Data/Keychain/KeychainCredentialStore.h"
#include "TV/Composition/AppEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace BenchProgram {

Home::Home()
{
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    // The runtime folder has to belong to its owner alone, as the XDG rules demand, and must exist
    // before its permissions can be set.
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_home.path()).mkpath(QStringLiteral("media"));
}

QProcessEnvironment Home::environment() const
{
    // Starts from the tool's own environment, so the private bus address and the display reach the
    // program; only the entries below differ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QString::fromLatin1(kInside));
    // Puts the kind first, as in "warning category text". warningLines matches on that first word,
    // so the two must change together.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category} %{message}"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ch.zuvo.ondivo.playback.info=true"));
    return environment;
}

// The daemon reads the password for its new keyring from standard input up to the end of the
// stream. A random one will do, as nothing has to unlock this keyring again.
Keyring::Keyring(const Home &home)
{
    m_daemon.setProcessEnvironment(home.environment());
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    m_daemon.waitForStarted();
    m_daemon.write(QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    m_daemon.waitForBytesWritten();
    // Without the end of input the daemon would keep waiting for the rest of the password.
    m_daemon.closeWriteChannel();
}

Keyring::~Keyring()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
}

// Asked before the daemon holds its name, the bus would start another one on the user's own
// home, which asks for a password on a screen nobody sees.
bool Keyring::save(const SourceCredentials &credentials, QUuid profileID)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QElapsedTimer waited;
    waited.start();
    while (!bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))) {
        if (waited.elapsed() > 10000 || m_daemon.state() == QProcess::NotRunning)
            return false;
        // Serves as a 50 ms pause that ends early if the daemon exits; the next pass then sees it
        // is not running and gives up before the ten seconds are over.
        m_daemon.waitForFinished(50);
    }
    try {
        KeychainCredentialStore(AppEnvironment::Options().credentialsService).saveCredentials(credentials, profileID);
        return true;
    } catch (...) {
        return false;
    }
}

// Without a display the command becomes dbus-run-session -- xvfb-run -a -s <screen> <tool>
// <arguments>; with one, the xvfb-run part is left out.
int runInside(const QStringList &arguments, const QString &screen)
{
    QStringList command = { QStringLiteral("--") };
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        command += { QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("-s"), screen };
    command += QCoreApplication::applicationFilePath();
    command += arguments.mid(1);
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tells the inner run that it is already inside; without the mark it would start yet another
    // session, and so on.
    environment.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(QStringLiteral("dbus-run-session"), command);
    if (!inside.waitForStarted()) {
        std::fprintf(stderr, "dbus-run-session: %s\n", qPrintable(inside.errorString()));
        return 1;
    }
    inside.waitForFinished(-1);
    // An inner run that crashed has no meaningful exit code, so it is reported as 1.
    return inside.exitStatus() == QProcess::NormalExit ? inside.exitCode() : 1;
}

bool isInside()
{
    return qEnvironmentVariableIsSet(kInside);
}

QStringList warningLines(const QByteArray &log)
{
    // The space after the word is part of the match. Later lines of a message that spans several
    // carry no kind and are left out.
    static const QRegularExpression serious(QStringLiteral("^(warning|critical|fatal) "));
    QStringList found;
    for (const QString &line : Text::fromUtf8(log).split(u'\n')) {
        if (serious.match(line).hasMatch())
            found.append(line);
    }
    return found;
}

StoreConfiguration inFolder(const QString &name, const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = name;
    configuration.folder = folder;
    return configuration;
}

}
