#pragma once

#include "Core/Contracts/TopShelfPublishing.h"

#include <QString>

#include <optional>

// Writes the continue-watching shelf to "topshelf.json" in the folder shared with the shelf
// extension. There is no shelf extension on this platform; the file keeps its format so that one
// can read it.
class TopShelfStore : public TopShelfPublishing
{
public:
    // The shared folder of the group inside the program's own data folder, made when missing;
    // nothing when there is no data folder or the shared folder cannot be made.
    static std::optional<TopShelfStore> create(const QString &groupID = QStringLiteral("group.ch.zuvo.ondivo"));

    // A store that writes the given file; touches no file.
    explicit TopShelfStore(QString filePath);

    const QString &filePath() const { return m_filePath; }

    // Replaces the file in one step, so a reader in another process sees the whole old or the whole
    // new snapshot. A failure is logged only; the old file stays.
    void publish(TopShelfSnapshot snapshot) override;

    // The snapshot in the file; nothing when there is no file. Throws the reading or decoding error.
    std::optional<TopShelfSnapshot> load() const;

private:
    QString m_filePath;
};
