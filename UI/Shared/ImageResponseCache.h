#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QMutex>
#include <QString>

#include <map>
#include <optional>

// The stored answers of image addresses: the bodies of successful downloads, in memory and in a
// private folder on disk, each part bounded by its own byte budget and emptied from the entry
// used longest ago. An answer is handed out whatever its age, so pictures seen once show again
// without the network, also after a restart. Safe to use from several threads at once; the disk
// part blocks, so it belongs on a worker thread.
//
// Files are named by the SHA-256 of the address: the address never chooses a path, and only
// files of that form are ever read or removed in the folder.
class ImageResponseCache
{
public:
    ImageResponseCache(QString folder, qint64 memoryBytes, qint64 diskBytes);
    ImageResponseCache(const ImageResponseCache &) = delete;
    ImageResponseCache &operator=(const ImageResponseCache &) = delete;

    const QString &folder() const { return m_folder; }

    // The stored body of the address, or none.
    std::optional<QByteArray> lookup(const QString &address);
    // Keeps body as the answer of the address in memory only, at once; store() adds the disk.
    void remember(const QString &address, const QByteArray &body);
    // Keeps body as the answer of the address, replacing an earlier one. A body larger than a
    // budget is not kept in that part.
    void store(const QString &address, const QByteArray &body);
    // Forgets every stored answer, in memory and on disk.
    void clear();

    // Bytes the disk part holds now.
    qint64 diskBytes();

private:
    struct DiskEntry
    {
        qint64 size = 0;
        quint64 lastUse = 0;
    };

    static QString fileName(const QString &address);
    QString path(const QString &name) const;
    // Reads the folder once, on first use; call with the lock held.
    void loadIndex();
    void touch(const QString &name);
    void removeEntry(QString name);
    void evictDisk();

    const QString m_folder;
    const qint64 m_memoryBudget;
    const qint64 m_diskBudget;

    QMutex m_mutex;
    QCache<QString, QByteArray> m_memory;
    bool m_indexLoaded = false;
    QHash<QString, DiskEntry> m_disk;
    // Least recently used first.
    std::map<quint64, QString> m_useOrder;
    quint64 m_useCounter = 0;
    qint64 m_diskTotal = 0;
};
