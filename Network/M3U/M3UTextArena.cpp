#include "Network/M3U/M3UTextArena.h"

#include <cstring>

QString M3UTextArena::copy(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0 || size > kLongestShared)
        return text.toString();
    if (!m_chunk || m_used + size + 1 > kChunkCharacters) {
        release();
        auto [chunk, characters] = Data::allocate(kChunkCharacters);
        if (!chunk)
            return text.toString();
        m_chunk = chunk;
        m_characters = characters;
        m_used = 0;
    }
    char16_t *at = m_characters + m_used;
    std::memcpy(at, text.utf16(), size_t(size) * sizeof(char16_t));
    at[size] = u'\0';
    m_used += size + 1;
    // The copy holds a reference of its own; the arena keeps its one until it moves on.
    m_chunk->ref();
    return QString(QString::DataPointer(m_chunk, at, size));
}

QString M3UTextArena::shared(QStringView text)
{
    // A key over the text in place: looking up costs no copy.
    const QString key = QString::fromRawData(reinterpret_cast<const QChar *>(text.utf16()), text.size());
    const auto found = m_shared.constFind(key);
    if (found != m_shared.cend())
        return found.value();
    QString copied = copy(text);
    if (m_shared.size() < kMostShared)
        m_shared.insert(copied, copied);
    return copied;
}

void M3UTextArena::release()
{
    if (m_chunk && !m_chunk->deref())
        Data::deallocate(m_chunk);
    m_chunk = nullptr;
    m_characters = nullptr;
    m_used = 0;
}
