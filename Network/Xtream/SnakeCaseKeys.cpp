/*
 * Renames the keys of a JSON object before the wire records look up their fields. object() unwraps
 * the value, convertObject() renames its top-level keys through convert(), and the coding path is
 * carried over to the new reader. Nested objects keep their keys until they are read through
 * object() themselves.
 */
#include "Network/Xtream/SnakeCaseKeys.h"

#include <QStringList>

namespace {

// The first character, taken as a whole code point so that a surrogate pair is not split.
qsizetype firstCharacterLength(QStringView piece)
{
    if (piece.size() >= 2 && piece.at(0).isHighSurrogate() && piece.at(1).isLowSurrogate())
        return 2;
    return piece.isEmpty() ? 0 : 1;
}

} // namespace

QString SnakeCaseKeys::convert(QStringView key)
{
    qsizetype begin = 0;
    while (begin < key.size() && key.at(begin) == u'_')
        ++begin;
    if (begin == key.size())
        return key.toString();
    qsizetype end = key.size();
    while (end > begin && key.at(end - 1) == u'_')
        --end;

    const QStringView inner = key.sliced(begin, end - begin);
    const QList<QStringView> pieces = inner.split(u'_', Qt::SkipEmptyParts);
    // Returning early keeps streamId as it is; the lower-casing below would make it streamid.
    if (pieces.size() == 1)
        return key.toString();

    // For "_stream_ID_" begin is 1 and end is 10, the pieces are "stream" and "ID", and the result
    // is "_streamId_".
    QString joined = pieces.first().toString().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView piece = pieces.at(i);
        const qsizetype first = firstCharacterLength(piece);
        joined += piece.first(first).toString().toUpper();
        joined += piece.sliced(first).toString().toLower();
    }
    return key.first(begin).toString() + joined + key.sliced(end).toString();
}

QJsonObject SnakeCaseKeys::convertObject(const QJsonObject &object)
{
    QJsonObject converted;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = convert(it.key());
        if (!converted.contains(key))
            converted.insert(key, it.value());
    }
    return converted;
}

Json::ObjectReader SnakeCaseKeys::object(const Json::ValueReader &value)
{
    const Json::ObjectReader raw = value.toObject();
    return Json::ObjectReader(convertObject(raw.object()), raw.codingPath());
}
