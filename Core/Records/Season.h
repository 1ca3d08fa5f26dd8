#pragma once

#include "Core/Records/Episode.h"
#include "Core/Runtime/Json.h"

#include <QByteArray>
#include <QList>

#include <optional>

// One season of a series; its number is its identity.
struct Season
{
    qint64 number = 0;
    QList<Episode> episodes;

    qint64 id() const { return number; }

    static Season readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    // The seasons column of the library store: one compact JSON array of season objects. Reading
    // is strict: one bad episode fails the whole list.
    static QByteArray writeJsonList(const QList<Season> &seasons);
    static QList<Season> readJsonList(const QByteArray &json);
    // The store's view of its column: no seasons store no value, and a text that does not read
    // back under the strict rules is no seasons rather than an error, so that one damaged row
    // cannot break a library listing. An empty list stays an empty list.
    static std::optional<QByteArray> columnText(const std::optional<QList<Season>> &seasons);
    static std::optional<QList<Season>> fromColumnText(const std::optional<QByteArray> &text);

    friend bool operator==(const Season &, const Season &) = default;
};

size_t qHash(const Season &season, size_t seed = 0) noexcept;
