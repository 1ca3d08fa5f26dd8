#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// Copies of a playlist's short texts (names, addresses, ids) packed into shared chunks instead of
// one allocation each. A copy is an ordinary QString that shares its chunk's reference count: it
// behaves like any other (detaching when written to while shared) and keeps its chunk alive
// until it goes. A catalog of a hundred thousand channels otherwise costs half a million small
// allocations, most of them freed again on another thread than the one that made them.
//
// Every copy ends with a terminating null inside the chunk, as QString's own data does. Not
// shared between threads: a copy of an arena starts without a chunk.
class M3UTextArena
{
public:
    // Below the allocator's threshold for mapping memory of its own, so that a chunk reuses
    // memory freed before instead of touching fresh pages.
    static constexpr qsizetype kChunkCharacters = qsizetype(16) << 10;
    // Longer texts get an allocation of their own: they would waste most of a chunk.
    static constexpr qsizetype kLongestShared = 1024;

    M3UTextArena() = default;
    M3UTextArena(const M3UTextArena &) { }
    M3UTextArena &operator=(const M3UTextArena &other)
    {
        if (this != &other) {
            release();
            m_shared.clear();
        }
        return *this;
    }
    ~M3UTextArena() { release(); }

    // The text as a string of its own; equal to text.toString(), empty text included.
    QString copy(QStringView text);
    // The same for texts that repeat all over a playlist (group titles): each distinct text is
    // copied once and then shared.
    QString shared(QStringView text);

private:
    using Data = QTypedArrayData<char16_t>;

    void release();

    // Bounds the table of shared texts: a playlist whose every entry has a group of its own
    // gets plain copies beyond it.
    static constexpr qsizetype kMostShared = 4096;

    Data *m_chunk = nullptr;
    char16_t *m_characters = nullptr;
    qsizetype m_used = 0;
    QHash<QString, QString> m_shared;
};
