#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <optional>

// Splits UTF-8 text that arrives in pieces (file blocks, network reads) into lines. A line ends
// at LF, at CR or at the pair CR LF; QIODevice::readLine knows only LF. Bytes are decoded a
// block of whole lines at a time, so one line, and never the whole text, is held at once;
// invalid UTF-8 becomes U+FFFD and a byte order mark is kept for the parser to judge.
class M3ULineReader
{
public:
    M3ULineReader();

    // The next bytes of the text.
    void append(QByteArrayView bytes);
    // For a reader that fills the buffer in place (a file): room for size more bytes, of which
    // appended() then keeps the number actually written.
    char *appendBuffer(qsizetype size);
    void appended(qsizetype written);
    // No more bytes will come: text after the last line break is the last line.
    void finish();
    // Starts a new text, keeping the buffers for it.
    void reset();

    // The next line without its terminator, valid until the next call on this reader. None
    // when every complete line has been taken; more bytes, or finish(), may give more.
    std::optional<QStringView> nextLine();

private:
    bool decodeMore();

    QStringDecoder m_decoder;
    QByteArray m_bytes;
    qsizetype m_bytesAt = 0;
    qsizetype m_pendingAppend = 0;
    // How many bytes from m_bytesAt are known to hold no line break.
    qsizetype m_unterminated = 0;
    QString m_text;
    qsizetype m_textAt = 0;
    bool m_finished = false;
    // The last decoded line ended at a CR whose following byte had not arrived yet; an LF
    // there belongs to the same line break.
    bool m_skipLineFeed = false;
};
