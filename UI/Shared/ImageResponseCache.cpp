/*
 * Keeps response bodies in two layers: memory, keyed by address, and files named by the address's
 * hash. A lookup tries memory, then the disk index, and copies what it read from disk back into
 * memory. The index is built from the folder on first need and pairs two maps, name to entry and
 * use number to name, which must change together with the running total. One mutex guards all of
 * this, while bodies are read and written outside it so that a slow disk does not hold up other
 * threads.
 */
#include "UI/Shared/ImageResponseCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Files with other names in the folder stay out of the index, so they are neither counted nor
// deleted.
bool isCacheFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(name).hasMatch();
}

bool makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

ImageResponseCache::ImageResponseCache(QString folder, qint64 memoryBytes, qint64 diskBytes)
    : m_folder(std::move(folder))
    , m_memoryBudget(memoryBytes)
    , m_diskBudget(diskBytes)
    , m_memory(memoryBytes)
{ }

QString ImageResponseCache::fileName(const QString &address)
{
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ImageResponseCache::path(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name;
}

// The caller holds the mutex, as for touch(), removeEntry() and evictDisk().
void ImageResponseCache::loadIndex()
{
    if (m_indexLoaded)
        return;
    m_indexLoaded = true;
    if (m_folder.isEmpty())
        return;
    QDir folder(m_folder);
    // Oldest first, so that the order of use survives a restart through the files' times.
    QFileInfoList files
        = folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : std::as_const(files)) {
        if (!isCacheFileName(file.fileName()))
            continue;
        DiskEntry entry;
        entry.size = file.size();
        // Use numbers only grow, so the first key of the use order is the entry unused for
        // longest.
        entry.lastUse = ++m_useCounter;
        m_disk.insert(file.fileName(), entry);
        m_useOrder.emplace(entry.lastUse, file.fileName());
        m_diskTotal += entry.size;
    }
    // Files left by an earlier run may exceed the present budget.
    evictDisk();
}

void ImageResponseCache::touch(const QString &name)
{
    auto entry = m_disk.find(name);
    if (entry == m_disk.end())
        return;
    // The old number must go first; left behind, it would make a recently used file look old and
    // get it evicted.
    m_useOrder.erase(entry->lastUse);
    entry->lastUse = ++m_useCounter;
    m_useOrder.emplace(entry->lastUse, name);
}

// The name is taken by value because callers pass the string held in the use order, which the
// first erase destroys while the name is still needed for the file.
void ImageResponseCache::removeEntry(QString name)
{
    const auto entry = m_disk.constFind(name);
    if (entry == m_disk.constEnd())
        return;
    m_useOrder.erase(entry->lastUse);
    m_diskTotal -= entry->size;
    m_disk.erase(entry);
    QFile::remove(path(name));
}

// With a budget of 300 and entries of 120, 100 and 110, oldest first, the total of 330 drops to
// 210 after one removal.
void ImageResponseCache::evictDisk()
{
    while (m_diskTotal > m_diskBudget && !m_useOrder.empty())
        removeEntry(m_useOrder.begin()->second);
}

std::optional<QByteArray> ImageResponseCache::lookup(const QString &address)
{
    const QString name = fileName(address);
    {
        QMutexLocker locker(&m_mutex);
        // Copied out under the lock, since another thread's insert may delete the cached object as
        // soon as the lock is released.
        if (const QByteArray *body = m_memory.object(address))
            return *body;
        loadIndex();
        if (!m_disk.contains(name))
            return std::nullopt;
        touch(name);
    }

    // Read without the lock; a file evicted meanwhile is simply a miss.
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray body = file.readAll();
    file.close();
    // Keeps the order of use for the next start.
    if (QFile touched(path(name)); touched.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        touched.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);

    QMutexLocker locker(&m_mutex);
    // QCache would discard a body above its whole budget at once, so the copy is not made.
    if (body.size() <= m_memoryBudget)
        m_memory.insert(address, new QByteArray(body), body.size());
    return body;
}

void ImageResponseCache::remember(const QString &address, const QByteArray &body)
{
    QMutexLocker locker(&m_mutex);
    if (body.size() <= m_memoryBudget)
        m_memory.insert(address, new QByteArray(body), body.size());
}

void ImageResponseCache::store(const QString &address, const QByteArray &body)
{
    const QString name = fileName(address);
    remember(address, body);
    {
        QMutexLocker locker(&m_mutex);
        // The index must exist before the new entry is added: a later scan would find the file and
        // count its size twice.
        loadIndex();
    }
    // A body above the whole disk budget would push out every other file and then itself.
    if (m_folder.isEmpty() || body.size() > m_diskBudget || !makePrivateFolder(m_folder))
        return;

    // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the old
    // body or the new one, not half of one, and a failed write leaves the old file and its entry
    // alone.
    QSaveFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(body) != body.size() || !file.commit())
        return;

    QMutexLocker locker(&m_mutex);
    // Replacing a body of 100 bytes with one of 80 must lower the total by 20, so the old entry is
    // taken out first.
    if (const auto existing = m_disk.constFind(name); existing != m_disk.constEnd()) {
        m_useOrder.erase(existing->lastUse);
        m_diskTotal -= existing->size;
        m_disk.erase(existing);
    }
    DiskEntry entry;
    entry.size = body.size();
    entry.lastUse = ++m_useCounter;
    m_disk.insert(name, entry);
    m_useOrder.emplace(entry.lastUse, name);
    m_diskTotal += entry.size;
    evictDisk();
}

void ImageResponseCache::clear()
{
    QMutexLocker locker(&m_mutex);
    m_memory.clear();
    // Loaded even if nothing was looked up yet, so that files from an earlier run are deleted too.
    loadIndex();
    while (!m_useOrder.empty())
        removeEntry(m_useOrder.begin()->second);
}

qint64 ImageResponseCache::diskBytes()
{
    QMutexLocker locker(&m_mutex);
    loadIndex();
    return m_diskTotal;
}
