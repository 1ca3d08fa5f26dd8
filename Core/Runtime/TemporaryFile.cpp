/*
 * Makes private, uniquely named files in a per-user temporary folder and ties each one's lifetime
 * to an object. Creation first obtains the checked folder, then opens a new file in it exclusively
 * and closes the descriptor again, so callers get a path and not an open file. From then on the
 * stored path is the sole mark of ownership: a non-empty path is unlinked on destruction, and
 * moving or releasing empties it.
 */
#include "Core/Runtime/TemporaryFile.h"

#include "Core/Runtime/Text.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindSuffix(TemporaryFile::Kind kind)
{
    switch (kind) {
    case TemporaryFile::Kind::download:
        return QStringLiteral(".download");
    case TemporaryFile::Kind::xml:
        return QStringLiteral(".xml");
    }
    Q_UNREACHABLE();
}

// Closes the descriptor on each way out, the throws included. Copying is deleted because two
// owners would close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString TemporaryFile::privateFolder()
{
    // The effective user id in the name gives each user a separate folder where the temporary
    // location is shared.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("ondivo-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw TemporaryFileError(TemporaryFileError::Case::cannotCreateFolder, path, errno);

    // Checked through a descriptor opened without following links, so the directory that is
    // checked is the one whose mode is set.
    const FileDescriptor folder(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A symbolic link or a plain file in this place makes the open itself fail, so it ends here
    // and not at the ownership check.
    if (folder.get() < 0)
        throw TemporaryFileError(TemporaryFileError::Case::unsafeFolder, path, errno);
    struct stat status;
    if (::fstat(folder.get(), &status) != 0)
        throw TemporaryFileError(TemporaryFileError::Case::unsafeFolder, path, errno);
    // No system call failed here, so no errno is passed and the error keeps 0.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throw TemporaryFileError(TemporaryFileError::Case::unsafeFolder, path);
    // The mask 07777 also covers the set-id and sticky bits, so 02700 is reset just as 0755 is.
    if ((status.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0)
        throw TemporaryFileError(TemporaryFileError::Case::unsafeFolder, path, errno);
    return path;
}

TemporaryFile TemporaryFile::create(Kind kind)
{
    const QString name = QStringLiteral("zuvo-") + Text::uuidString(QUuid::createUuid()) + kindSuffix(kind);
    return createExclusively(QDir(privateFolder()).filePath(name));
}

TemporaryFile TemporaryFile::createExclusively(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const FileDescriptor file(
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.get() < 0)
        throw TemporaryFileError(TemporaryFileError::Case::cannotCreateFile, path, errno);
    // The umask may have taken bits away; the file is ours from here on.
    TemporaryFile created(path);
    // A throw here destroys the new object, which unlinks the file just created.
    if (::fchmod(file.get(), 0600) != 0)
        throw TemporaryFileError(TemporaryFileError::Case::cannotCreateFile, path, errno);
    return created;
}

TemporaryFile::TemporaryFile(TemporaryFile &&other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
{ }

TemporaryFile &TemporaryFile::operator=(TemporaryFile &&other) noexcept
{
    if (this != &other) {
        // The file held so far must go before its path is overwritten, or nothing would remove it
        // any more. On self-assignment this would delete the very file being kept, hence the test
        // above.
        remove();
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

TemporaryFile::~TemporaryFile()
{
    remove();
}

QString TemporaryFile::release()
{
    return std::exchange(m_path, QString());
}

void TemporaryFile::remove()
{
    if (m_path.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    // With the path forgotten, a second call or the destructor does nothing, even if another file
    // has since taken the name.
    m_path.clear();
}
