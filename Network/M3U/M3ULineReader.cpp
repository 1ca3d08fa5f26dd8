#include "Network/M3U/M3ULineReader.h"

#include <cstring>

// Every block handed to the decoder ends at a line break or at the end of the text, so no UTF-8
// sequence spans two blocks and the decoder needs no state between them. Stateless, it turns an
// incomplete sequence at the very end into replacement characters instead of keeping it back
// for bytes that never come.
M3ULineReader::M3ULineReader()
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless)
{ }

void M3ULineReader::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    char *buffer = appendBuffer(bytes.size());
    std::memcpy(buffer, bytes.data(), size_t(bytes.size()));
    appended(bytes.size());
}

char *M3ULineReader::appendBuffer(qsizetype size)
{
    // Only the unfinished last line is kept from earlier bytes; the buffer itself is reused.
    if (m_bytesAt > 0) {
        m_bytes.remove(0, m_bytesAt);
        m_bytesAt = 0;
    }
    const qsizetype kept = m_bytes.size();
    m_bytes.resize(kept + size);
    m_pendingAppend = kept;
    return m_bytes.data() + kept;
}

void M3ULineReader::appended(qsizetype written)
{
    m_bytes.resize(m_pendingAppend + written);
}

void M3ULineReader::finish()
{
    m_finished = true;
}

void M3ULineReader::reset()
{
    m_decoder.resetState();
    m_bytes.resize(0);
    m_bytesAt = 0;
    m_unterminated = 0;
    m_pendingAppend = 0;
    m_text.resize(0);
    m_textAt = 0;
    m_finished = false;
    m_skipLineFeed = false;
}

std::optional<QStringView> M3ULineReader::nextLine()
{
    while (m_textAt == m_text.size()) {
        if (!decodeMore())
            return std::nullopt;
    }
    const QStringView rest = QStringView(m_text).sliced(m_textAt);
    qsizetype lineFeed = rest.indexOf(u'\n');
    const QStringView beforeLineFeed = lineFeed < 0 ? rest : rest.first(lineFeed);
    const qsizetype carriageReturn = beforeLineFeed.indexOf(u'\r');
    if (carriageReturn >= 0) {
        const QStringView line = rest.first(carriageReturn);
        m_textAt += carriageReturn + 1;
        if (m_textAt < m_text.size()) {
            if (m_text[m_textAt] == u'\n')
                ++m_textAt;
        } else {
            m_skipLineFeed = true;
        }
        return line;
    }
    if (lineFeed >= 0) {
        m_textAt += lineFeed + 1;
        return rest.first(lineFeed);
    }
    // Only the final piece of a finished text has no terminator.
    m_textAt = m_text.size();
    return rest;
}

bool M3ULineReader::decodeMore()
{
    if (m_skipLineFeed && m_bytesAt < m_bytes.size()) {
        if (m_bytes[m_bytesAt] == '\n')
            ++m_bytesAt;
        m_skipLineFeed = false;
    }
    const char *bytes = m_bytes.constData() + m_bytesAt;
    const qsizetype available = m_bytes.size() - m_bytesAt;
    if (available == 0)
        return false;

    // Bytes already searched hold no line break; a very long line is not searched again on
    // every block that adds to it.
    qsizetype take = available;
    while (take > m_unterminated && bytes[take - 1] != '\n' && bytes[take - 1] != '\r')
        --take;
    if (take == m_unterminated) {
        if (!m_finished) {
            m_unterminated = available;
            return false;
        }
        take = available;
    }
    m_unterminated = 0;

    m_text.resize(m_decoder.requiredSpace(take));
    QChar *end = m_decoder.appendToBuffer(m_text.data(), QByteArrayView(bytes, take));
    m_text.truncate(end - m_text.constData());
    m_textAt = 0;
    m_bytesAt += take;
    return true;
}
