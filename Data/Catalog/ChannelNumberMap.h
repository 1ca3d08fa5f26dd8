#pragma once

#include <QHash>
#include <QSharedDataPointer>
#include <QString>
#include <QStringView>

#include <optional>

// A profile's channel numbers: channel id to number, and each number to the one channel that
// holds it. The map of a large catalog stays in memory as long as the profile is shown, so it is
// held compactly: the ids one after another in one buffer (one byte per character when every id
// is Latin-1, else UTF-16), their numbers beside them, an open-addressing table of entry
// positions to find an id, and the positions of the holders ordered by number.
//
// When the map gives two channels one number, the number's holder is the one whose id sorts
// first. Copies share their data until one of them is changed.
class ChannelNumberMap
{
public:
    ChannelNumberMap();
    explicit ChannelNumberMap(const QHash<QString, qint64> &numbers);
    ~ChannelNumberMap();
    ChannelNumberMap(const ChannelNumberMap &);
    ChannelNumberMap(ChannelNumberMap &&) noexcept;
    ChannelNumberMap &operator=(const ChannelNumberMap &);
    ChannelNumberMap &operator=(ChannelNumberMap &&) noexcept;

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    std::optional<qint64> number(QStringView channelID) const;
    // The channel that holds the number, or none.
    std::optional<QString> holder(qint64 number) const;

    // The numbers held, lowest first: how many there are, and the one of a rank with its holder.
    qsizetype heldCount() const;
    qint64 heldNumber(qsizetype rank) const;
    QString heldBy(qsizetype rank) const;

    // The channel takes the number. Whoever held it takes the channel's former number; when
    // nobody held it, the former number stays held only if another channel has it as well. An
    // id without an entry changes nothing: a channel without a number is not given one here.
    void give(QStringView channelID, qint64 number);

    // For the callers that work on a whole map at once (an import, a fold of edits).
    QHash<QString, qint64> toHash() const;

private:
    struct Data;
    QSharedDataPointer<Data> d;
};
