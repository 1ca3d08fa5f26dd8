/*
 * Prepares where a store lives before a connection opens it, and hands the result out as a shared
 * container. A store on disk gets its folder first and then an empty file in it, since the file
 * can't be created without the folder; a store in memory touches no disk and only gets a database
 * name. A failing system call ends in a StoreError carrying the errno text.
 */
#include "Data/Store/StoreContainer.h"

#include "Data/Store/StoreError.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each missing component is created 0700 at once: QDir::mkpath would create it with the umask's
// mode first and leave a moment in which it is readable by others.
void makePrivateFolder(const QString &storeName, const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        // Grows the path from the root: "/home/a/data" tries "/home", "/home/a", then
        // "/home/a/data".
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        // Existing components, normally all the upper ones, report EEXIST and keep their mode.
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        throw StoreError(StoreError::Case::openFailed, storeName, QStringLiteral("creating the folder"),
            QString::fromLocal8Bit(std::strerror(errno)));
    }
}

void makePrivateFile(const QString &storeName, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call create or fail, so an existing store is neither opened nor changed
    // here.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST)
        return;
    throw StoreError(StoreError::Case::openFailed, storeName, QStringLiteral("creating the file"),
        QString::fromLocal8Bit(std::strerror(errno)));
}

}

std::shared_ptr<StoreContainer> StoreContainer::open(StoreConfiguration configuration, StoreSchema schema)
{
    std::shared_ptr<StoreContainer> container(new StoreContainer);
    if (configuration.inMemory) {
        // Shared between the connections of this store only; gone with the last of them.
        container->m_databaseName = QStringLiteral("file:store-%1?mode=memory&cache=shared")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Without this option SQLite would take the "file:" name as a plain file name.
        container->m_connectOptions = QStringLiteral("QSQLITE_OPEN_URI");
    } else {
        if (configuration.folder.isEmpty())
            configuration.folder = defaultFolder();
        makePrivateFolder(configuration.name, configuration.folder);
        container->m_filePath = QDir(configuration.folder).filePath(fileName(configuration.name));
        makePrivateFile(configuration.name, container->m_filePath);
        container->m_databaseName = container->m_filePath;
    }
    // Moved last, because the name and folder are read above; a defaulted folder is kept too.
    container->m_configuration = std::move(configuration);
    container->m_schema = std::move(schema);
    return container;
}

QString StoreContainer::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StoreContainer::fileName(const QString &storeName)
{
    return storeName + QStringLiteral(".sqlite");
}
