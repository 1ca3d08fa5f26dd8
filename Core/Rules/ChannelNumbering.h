#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Channel numbers of a profile's catalog, decided at every import. Numbers stay stable across
// imports: a channel keeps its stored number, else takes the source's number when it is free,
// else gets a free one. No upper limit applies; only typed numbers stop at four digits.
class ChannelNumbering
{
public:
    struct Candidate
    {
        QString id;
        std::optional<qint64> sourceNumber;

        friend bool operator==(const Candidate &, const Candidate &) = default;
    };

    struct Result
    {
        QHash<QString, qint64> numbers;
        // Candidates whose source number was already taken.
        qint64 duplicateCount = 0;

        friend bool operator==(const Result &, const Result &) = default;
    };

    ChannelNumbering() = delete;

    // Candidates in catalog order: the earlier candidate wins every tie. Linear in the number
    // of candidates and map entries. A channel whose number would lie beyond the 64-bit range
    // stays without a number.
    static Result assign(const QList<Candidate> &candidates, const QHash<QString, qint64> &stored,
        const QHash<QString, qint64> &priority);
};
