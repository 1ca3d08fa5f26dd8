/*
 * Keeps one snapshot as a JSON file in a folder named after the group id, below the application's
 * data folder. create() prepares the folder and yields no store when that is impossible. publish()
 * replaces the whole file and only logs its failures, while load() reports them to its caller by
 * throwing.
 */
#include "Data/Shelf/TopShelfStore.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/JsonError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("topshelf.json");

void logFailure(const QString &description)
{
    qCCritical(logTopShelf).noquote()
        << QStringLiteral("Top Shelf nicht geschrieben: %1").arg(Redaction::redact(description));
}

} // namespace

std::optional<TopShelfStore> TopShelfStore::create(const QString &groupID)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dataFolder.isEmpty() || groupID.isEmpty())
        return std::nullopt;
    const QString shared = QDir(dataFolder).filePath(groupID);
    // mkpath() also succeeds when the folder already exists, so repeated calls are fine.
    if (!QDir().mkpath(shared))
        return std::nullopt;
    return TopShelfStore(QDir(shared).filePath(kFileName));
}

TopShelfStore::TopShelfStore(QString filePath)
    : m_filePath(std::move(filePath))
{ }

void TopShelfStore::publish(TopShelfSnapshot snapshot)
{
    // The bytes are complete before the file is opened, so a snapshot that cannot be serialized
    // leaves the previous file untouched.
    QByteArray bytes;
    try {
        Json::ObjectWriter writer;
        snapshot.writeJson(writer);
        bytes = Json::serialize(writer.object(), Json::Format::compact);
    } catch (const AppError &error) {
        logFailure(error.debugDescription());
        return;
    }

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write does not leave a half-written snapshot.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        logFailure(file.errorString());
        return;
    }
    if (file.write(bytes) != bytes.size()) {
        logFailure(file.errorString());
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        logFailure(file.errorString());
}

std::optional<TopShelfSnapshot> TopShelfStore::load() const
{
    QFile file(m_filePath);
    // A missing file means that nothing is stored, which is no error; a file that exists but does
    // not open is one.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw JsonError(JsonError::Case::dataCorrupted, {},
            QStringLiteral("The file could not be read: %1").arg(file.errorString()));
    return TopShelfSnapshot::readJson(Json::ObjectReader(Json::parseObject(file.readAll())));
}
