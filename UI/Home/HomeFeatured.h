#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/WatchProgress.h"

#include <QObject>
#include <QString>

#include <variant>

// One slide of the start page's hero carousel: a movie or episode to continue, or a live channel.
class HomeFeatured
{
    Q_GADGET

public:
    enum class Case { resume, channel };
    Q_ENUM(Case)

    static HomeFeatured resume(WatchProgress progress) { return HomeFeatured(std::move(progress)); }
    static HomeFeatured channel(Channel channel) { return HomeFeatured(std::move(channel)); }

    Case featuredCase() const { return m_value.index() == 0 ? Case::resume : Case::channel; }
    const WatchProgress *progress() const { return std::get_if<WatchProgress>(&m_value); }
    const Channel *liveChannel() const { return std::get_if<Channel>(&m_value); }

    // The channel's id, or the progress target's key: slides that are equal share it.
    QString identity() const;

    friend bool operator==(const HomeFeatured &, const HomeFeatured &) = default;

private:
    explicit HomeFeatured(std::variant<WatchProgress, Channel> value)
        : m_value(std::move(value))
    { }

    std::variant<WatchProgress, Channel> m_value;
};

size_t qHash(const HomeFeatured &featured, size_t seed = 0) noexcept;
