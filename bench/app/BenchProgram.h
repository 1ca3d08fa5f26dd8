#pragma once

#include "Core/Records/SourceCredentials.h"
#include "Data/Store/StoreConfiguration.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

// What the tools that start the real program share: a throwaway home with the folders the program
// picks from its environment, a keyring of its own in it, and a private session bus (on a virtual
// display when there is none) to run in.
namespace BenchProgram {

// Set in the environment of a tool that runs inside its own session bus; the program does not
// see it.
inline constexpr char kInside[] = "ONDIVO_BENCH_INSIDE";

// The folders the program picks from its environment ("Zuvo/Ondivo" inside each), all in one
// throwaway home.
class Home
{
public:
    Home();

    QString path(const QString &relative) const { return m_home.filePath(relative); }
    QString dataFolder() const { return path(QStringLiteral("data/Zuvo/Ondivo")); }
    QString defaultsFile() const { return path(QStringLiteral("config/Zuvo/Ondivo.conf")); }

    // The program's environment: this home, every log line with its kind first so that a warning
    // is told from information, and the player's events as information.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_home;
};

// A keyring of its own on the session bus, unlocked, for the home's lifetime.
class Keyring
{
public:
    explicit Keyring(const Home &home);
    ~Keyring();

    // Saves the credentials under the program's own service name; false when the keyring does
    // not answer.
    bool save(const SourceCredentials &credentials, QUuid profileID);

private:
    QProcess m_daemon;
};

// Runs this tool again with the same arguments inside a private session bus, on a virtual display
// of that size when there is none; the inner run's status.
int runInside(const QStringList &arguments, const QString &screen);

// Whether this is the inner run.
bool isInside();

// The lines of the program's log written as a warning or worse.
QStringList warningLines(const QByteArray &log);

// A store of that name in the folder.
StoreConfiguration inFolder(const QString &name, const QString &folder);

}
