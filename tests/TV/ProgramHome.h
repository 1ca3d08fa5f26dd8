#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// A fresh home folder for the program as a user starts it: its data, settings, caches and its
// runtime folder (where its link socket lives) all inside, drawn offscreen. The program names
// its folders "Zuvo/Ondivo".
class ProgramHome
{
public:
    ProgramHome() { QDir(m_home.path()).mkpath(QStringLiteral("runtime")); }

    QString path(const QString &relative) const { return m_home.filePath(relative); }
    // Where the program keeps its stores, and its user defaults.
    QString dataFolder() const { return path(QStringLiteral("data/Zuvo/Ondivo")); }
    QString defaultsFile() const { return path(QStringLiteral("config/Zuvo/Ondivo.conf")); }

    // The test's own environment underneath: a sanitizer build's program runs with the options the
    // test runs with (scripts/test), its suppressions included, so that its exit code is the
    // program's unless the sanitizer found something of its own, which its output then shows.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // Every line with its kind, so that a warning is told from information.
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}|%{category}|%{message}"));
        return environment;
    }

    void start(QProcess &program, const QStringList &arguments = {}) const
    {
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(ONDIVO_PROGRAM), arguments);
    }

    // Reads the program's output until `line` shows or it ends; the output so far.
    static bool waitForLine(QProcess &program, QByteArray &log, const QByteArray &line, int milliseconds = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!log.contains(line) && program.state() != QProcess::NotRunning && waited.elapsed() < milliseconds) {
            program.waitForReadyRead(100);
            log += program.readAll();
        }
        log += program.readAll();
        return log.contains(line);
    }

    // The lines that Qt or the program wrote as warnings or worse.
    static QStringList warnings(const QByteArray &log)
    {
        static const QRegularExpression serious(QStringLiteral("^(warning|critical|fatal)\\|"));
        QStringList found;
        for (const QString &line : QString::fromUtf8(log).split(u'\n')) {
            if (serious.match(line).hasMatch())
                found.append(line);
        }
        return found;
    }

private:
    QTemporaryDir m_home;
};
