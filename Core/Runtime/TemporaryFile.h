#pragma once

#include "Core/Runtime/TemporaryFileError.h"

#include <QString>

// A file in this program's private temporary folder, removed when its owner is done with it.
// Downloads and unpacked guides live here between the network, the parsers and the stores.
// Removing is best effort: a file that cannot be removed is left behind silently.
class TemporaryFile
{
public:
    enum class Kind {
        download, // "zuvo-<UUID>.download"
        xml, // "zuvo-<UUID>.xml"
    };

    // A new, empty file named "zuvo-" + a fresh upper-case UUID + the kind's suffix, created
    // exclusively with mode 0600 in the private folder. Throws TemporaryFileError.
    static TemporaryFile create(Kind kind);
    // Creates path exclusively with mode 0600; anything already there, a dangling symbolic
    // link included, makes it fail with cannotCreateFile and is left alone.
    static TemporaryFile createExclusively(const QString &path);
    // The private folder under the system temporary location (TMPDIR), created with mode 0700
    // when missing. An existing one must be a real directory owned by this user; its mode is
    // set back to 0700. Checked on every call. Throws TemporaryFileError.
    static QString privateFolder();

    TemporaryFile() = default;
    // Takes over a file handed on by release().
    explicit TemporaryFile(QString path)
        : m_path(std::move(path))
    { }
    TemporaryFile(TemporaryFile &&other) noexcept;
    TemporaryFile &operator=(TemporaryFile &&other) noexcept;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile();

    const QString &path() const { return m_path; }
    bool isNull() const { return m_path.isEmpty(); }

    // Hands the file on: this object forgets it without removing it.
    [[nodiscard]] QString release();
    // Removes the file now; a failure to remove is ignored.
    void remove();

private:
    QString m_path;
};
