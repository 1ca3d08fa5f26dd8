/*
 * Moves watch progress between WatchProgress values and rows of the WatchProgressRecord table, and
 * settles which row of a key wins. Fetching returns rows whatever they hold; watchProgress() then
 * yields nothing for those that isReadable() rejects. Two rules exist both in C++ and in SQL and
 * have to change together: isReadable() matches readable(), and isNewer() matches the comparison
 * in forEachWinner(). kColumns, readRow() and bindFields() are tied together by column position.
 */
#include "Data/UserData/WatchProgressRecord.h"

#include "Core/Runtime/Text.h"
#include "Data/UserData/UserDataValues.h"

#include <cmath>
#include <limits>

namespace {

// A number column that holds anything but a number (a row written by someone else) reads as
// NULL and so as NaN.
const QString kColumns
    = QStringLiteral("rowid AS recordRowID, profileID, key, deviceID, kindRawValue, streamID, containerExtension, "
                     "title, subtitle, posterURLString, "
                     "seriesID, seasonNumber, episodeNumber, groupName, seriesName, directURLString, "
                     "CASE WHEN typeof(position) IN ('real', 'integer') THEN position END AS positionValue, "
                     "CASE WHEN typeof(duration) IN ('real', 'integer') THEN duration END AS durationValue, watched, "
                     "CASE WHEN typeof(updatedAt) IN ('real', 'integer') THEN updatedAt END AS updatedAtValue");

// What watchProgress() asks of a row of the given table alias, as a condition the store can
// test. The largest finite double keeps infinity out; NaN cannot be stored.
QString readable(const QString &row)
{
    // The argument brings its own dot, as in "a.", and replaces each %1. The key is rebuilt from
    // its parts, so kind 'movie' with stream 42 passes only with the key 'movie-42'. The date has
    // no lower bound here; the updatedAt > ? of forEachWinner() already keeps minus infinity out.
    return QStringLiteral("%1kindRawValue IN ('movie', 'episode') AND %1key <> '' "
                          "AND %1key = %1kindRawValue || '-' || %1streamID "
                          "AND typeof(%1position) IN ('real', 'integer') "
                          "AND %1position BETWEEN 0 AND 1.7976931348623157e308 "
                          "AND typeof(%1duration) IN ('real', 'integer') "
                          "AND %1duration BETWEEN 0 AND 1.7976931348623157e308 "
                          "AND typeof(%1updatedAt) IN ('real', 'integer') AND %1updatedAt <= 1.7976931348623157e308")
        .arg(row);
}

// NaN fails the finite checks in isReadable(), whereas a 0 in its place would pass for a real
// position at the very start.
double number(const SqlStatement &row, int column)
{
    return row.isNull(column) ? std::numeric_limits<double>::quiet_NaN() : row.real(column);
}

// The indexes follow the order of kColumns, from the rowid at 0 to the date at 19. A column put in
// the middle shifts all indexes after it.
WatchProgressRecord readRow(const SqlStatement &row)
{
    WatchProgressRecord record;
    record.rowID = row.int64(0);
    // A blob that is not 16 bytes long becomes the null UUID instead of failing the read.
    record.profileID = UserDataValues::uuid(row.blob(1));
    record.key = row.text(2);
    record.deviceID = row.text(3);
    record.kindRawValue = row.text(4);
    record.streamID = row.int64(5);
    record.containerExtension = row.text(6);
    record.title = row.text(7);
    record.subtitle = row.optionalText(8);
    record.posterURLString = row.optionalText(9);
    record.seriesID = row.optionalInt64(10);
    record.seasonNumber = row.optionalInt64(11);
    record.episodeNumber = row.optionalInt64(12);
    record.groupName = row.optionalText(13);
    record.seriesName = row.optionalText(14);
    record.directURLString = row.optionalText(15);
    record.position = number(row, 16);
    record.duration = number(row, 17);
    record.watched = row.int64(18) != 0;
    record.updatedAt = Instant(number(row, 19));
    return record;
}

QList<WatchProgressRecord> readRows(SqlStatement &row)
{
    QList<WatchProgressRecord> result;
    while (row.next())
        result.append(readRow(row));
    return result;
}

// Fills parameters 0 to 18 in the column order that INSERT and UPDATE share, and leaves 19 free
// for the rowid in the WHERE of the UPDATE. The numbers lie one below those of readRow(), where
// the rowid comes first: profileID is bound at 0 but read at 1.
void bindFields(SqlStatement &statement, const WatchProgressRecord &record)
{
    statement.bind(0, UserDataValues::uuid(record.profileID))
        .bind(1, record.key)
        .bind(2, record.deviceID)
        .bind(3, record.kindRawValue)
        .bind(4, record.streamID)
        .bind(5, record.containerExtension)
        .bind(6, record.title)
        .bind(7, record.subtitle)
        .bind(8, record.posterURLString)
        .bind(9, record.seriesID)
        .bind(10, record.seasonNumber)
        .bind(11, record.episodeNumber)
        .bind(12, record.groupName)
        .bind(13, record.seriesName)
        .bind(14, record.directURLString)
        .bind(15, QVariant(record.position))
        .bind(16, QVariant(record.duration))
        .bind(17, qint64(record.watched))
        .bind(18, UserDataValues::instant(record.updatedAt));
}

double storable(double seconds)
{
    return UserDataValues::isStorable(seconds) ? seconds : 0;
}

} // namespace

WatchProgressRecord WatchProgressRecord::make(QUuid profileID, const QString &deviceID, const WatchProgress &progress)
{
    // The record is not in the store yet: rowID stays 0 until insert() sets it.
    WatchProgressRecord record;
    record.profileID = profileID;
    record.deviceID = deviceID;
    record.update(progress);
    return record;
}

void WatchProgressRecord::update(const WatchProgress &progress)
{
    const PlaybackTarget &target = progress.target;
    // Key, kind and stream number come from the same target and have to be set together, because
    // isReadable() rejects a row whose key does not match the other two.
    key = target.key();
    kindRawValue = target.kind == PlaybackTarget::Kind::episode ? QStringLiteral("episode") : QStringLiteral("movie");
    streamID = target.streamID;
    containerExtension = target.containerExtension;
    title = target.title;
    subtitle = target.subtitle;
    seriesID = target.seriesID;
    seasonNumber = target.seasonNumber;
    episodeNumber = target.episodeNumber;
    groupName = target.groupName;
    seriesName = target.seriesName;
    posterURLString = target.posterURL ? std::optional<QString>(target.posterURL->text()) : std::nullopt;
    // The address may carry credentials; the stream number stands for the target.
    directURLString = std::nullopt;
    position = storable(progress.position);
    duration = storable(progress.duration);
    watched = progress.watched;
    updatedAt = progress.updatedAt;
}

bool WatchProgressRecord::isReadable() const
{
    if (!PlaybackTarget::Kind::fromRawValue(kindRawValue))
        return false;
    // For kind "episode" and stream 7 only the key "episode-7" passes; "movie-7" or a bare "7"
    // does not.
    if (key.isEmpty() || key != kindRawValue + u'-' + QString::number(streamID))
        return false;
    return UserDataValues::isStorable(position) && UserDataValues::isStorable(duration)
        && std::isfinite(updatedAt.secondsSince1970);
}

std::optional<WatchProgress> WatchProgressRecord::watchProgress() const
{
    // isReadable() checks the kind as well; the test of the optional itself is what covers the
    // dereference below.
    const std::optional<PlaybackTarget::Kind> kind = PlaybackTarget::Kind::fromRawValue(kindRawValue);
    if (!kind || !isReadable())
        return std::nullopt;
    PlaybackTarget target;
    target.kind = *kind;
    target.streamID = streamID;
    target.containerExtension = containerExtension;
    target.title = title;
    target.subtitle = subtitle;
    // An address that does not parse costs only the poster; the progress is still returned.
    if (posterURLString)
        target.posterURL = Url::parse(*posterURLString);
    target.seriesID = seriesID;
    target.groupName = groupName;
    target.seriesName = seriesName;
    target.seasonNumber = seasonNumber;
    target.episodeNumber = episodeNumber;
    WatchProgress progress;
    progress.target = std::move(target);
    progress.position = position;
    progress.duration = duration;
    progress.watched = watched;
    progress.updatedAt = updatedAt;
    return progress;
}

// A complete tie of date and device gives false in both directions. The fetches return rows by
// ascending rowid, so a merge that replaces its candidate only when this returns true keeps the
// row written first, the same one that forEachWinner() picks.
bool WatchProgressRecord::isNewer(const WatchProgressRecord &other) const
{
    if (updatedAt != other.updatedAt)
        return updatedAt > other.updatedAt;
    // The store's queries compare the stored UTF-8, so the devices are ordered by code point
    // here too: otherwise one key could have two winners, depending on which read asked.
    return Text::compareCodePoints(deviceID, other.deviceID) > 0;
}

QList<WatchProgressRecord> WatchProgressRecord::fetch(StoreConnection &db, std::optional<QUuid> profileID)
{
    if (!profileID) {
        SqlStatement statement = db.prepare(
            QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM WatchProgressRecord ORDER BY rowid"));
        statement.exec();
        return readRows(statement);
    }
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM WatchProgressRecord WHERE profileID = ? ORDER BY rowid"));
    statement.bind(0, UserDataValues::uuid(*profileID)).exec();
    return readRows(statement);
}

// Returns the rows of all devices for the key, unreadable ones included, so the caller still has
// to filter and merge them.
QList<WatchProgressRecord> WatchProgressRecord::fetch(StoreConnection &db, QUuid profileID, const QString &key)
{
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM WatchProgressRecord WHERE profileID = ? AND key = ? ORDER BY rowid"));
    statement.bind(0, UserDataValues::uuid(profileID)).bind(1, key).exec();
    return readRows(statement);
}

QList<WatchProgressRecord> WatchProgressRecord::fetchWithDirectURL(StoreConnection &db)
{
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM WatchProgressRecord WHERE directURLString IS NOT NULL ORDER BY rowid"));
    statement.exec();
    return readRows(statement);
}

// For each row a, the subquery looks for a readable row b of the same key that beats it. Take
// three rows of one key: date 100 from device "x", date 100 from device "y" and date 90 from "z".
// The second wins, since no date is later and "y" sorts after "x"; the other two each find a
// better row. Because b has to be readable too, a damaged newer row cannot hide a good older one.
// The limit on b.updatedAt follows from a's own and gives the index a range to start from.
void WatchProgressRecord::forEachWinner(StoreConnection &db, QUuid profileID, Instant after,
    std::optional<double> minimumPosition, const std::function<bool(WatchProgressRecord &&)> &take)
{
    // A row wins when no other readable row of its key beats it: a later date, the same date from
    // a device that sorts last, or a complete tie written earlier. The index on profile, key, date
    // and device answers that without reading the other rows.
    QString sql = QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM WatchProgressRecord AS a WHERE a.profileID = ? AND a.updatedAt > ? AND ")
        + readable(QStringLiteral("a."))
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM WatchProgressRecord AS b WHERE b.profileID = ? "
                         "AND b.key = a.key AND b.updatedAt > ? AND (b.updatedAt > a.updatedAt "
                         "OR (b.updatedAt = a.updatedAt AND (b.deviceID > a.deviceID "
                         "OR (b.deviceID = a.deviceID AND b.rowid < a.rowid)))) AND ")
        + readable(QStringLiteral("b.")) + u')';
    // This restricts a alone and stays outside the subquery. If the newest row of a key is watched
    // and an older one stopped at 300 seconds, the watched row still beats the older one and is
    // then dropped itself, so the key yields nothing and the old position does not come back.
    if (minimumPosition)
        sql += QStringLiteral(" AND a.watched = 0 AND a.position > ?");
    sql += QStringLiteral(" ORDER BY a.updatedAt DESC, a.rowid");
    SqlStatement statement = db.prepare(sql);
    const QByteArray profile = UserDataValues::uuid(profileID);
    // Parameters count in the order of the SQL text, so profile and date are bound twice: 0 and 1
    // for a, 2 and 3 for b.
    statement.bind(0, profile).bind(1, UserDataValues::instant(after));
    statement.bind(2, profile).bind(3, UserDataValues::instant(after));
    // Parameter 4 exists only when the condition above was appended, so both tests have to stay
    // the same.
    if (minimumPosition)
        statement.bind(4, QVariant(*minimumPosition));
    statement.exec();
    // Rows are read one at a time, so take runs while the statement is still open on this
    // connection.
    while (statement.next()) {
        if (!take(readRow(statement)))
            break;
    }
    // Also reached when take has stopped the loop with rows left unread.
    statement.finish();
}

void WatchProgressRecord::insert(StoreConnection &db)
{
    SqlStatement statement = db.prepare(
        QStringLiteral("INSERT INTO WatchProgressRecord (profileID, key, deviceID, kindRawValue, streamID, "
                       "containerExtension, title, subtitle, posterURLString, seriesID, seasonNumber, episodeNumber, "
                       "groupName, seriesName, directURLString, position, duration, watched, updatedAt) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    bindFields(statement, *this);
    statement.exec();
    // Without the number SQLite gave the new row, a later update() or remove() of this record
    // would look for rowid 0.
    SqlStatement last = db.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    last.exec();
    rowID = last.next() ? last.int64(0) : 0;
}

// Rewrites each bound column, profile and key included, so a row can move to another key; only
// rowID says which row is meant.
void WatchProgressRecord::update(StoreConnection &db) const
{
    SqlStatement statement = db.prepare(
        QStringLiteral("UPDATE WatchProgressRecord SET profileID = ?, key = ?, deviceID = ?, kindRawValue = ?, "
                       "streamID = ?, containerExtension = ?, title = ?, subtitle = ?, posterURLString = ?, "
                       "seriesID = ?, seasonNumber = ?, episodeNumber = ?, groupName = ?, seriesName = ?, "
                       "directURLString = ?, position = ?, duration = ?, watched = ?, updatedAt = ? WHERE rowid = ?"));
    bindFields(statement, *this);
    statement.bind(19, rowID).exec();
}

void WatchProgressRecord::remove(StoreConnection &db) const
{
    db.prepare(QStringLiteral("DELETE FROM WatchProgressRecord WHERE rowid = ?")).bind(0, rowID).exec();
}
