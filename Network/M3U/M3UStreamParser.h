#pragma once

#include "Core/Records/PlaylistEntry.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Stream.h"
#include "Core/Runtime/Url.h"
#include "Network/M3U/M3UHeader.h"
#include "Network/M3U/M3UParseResult.h"
#include "Network/M3U/M3UTextArena.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Reads M3U and M3U8 playlists into PlaylistEntry values while the text is still arriving. It
// never builds a list of entries: each one goes to a callback as soon as its address line is
// read, so memory stays that of one line and one pending entry whatever the playlist's size.
//
// Everything after the header is read leniently: an address line that cannot become an entry is
// counted and skipped, malformed attributes are read by the tokenizer's rules, and fields that
// the playlist gives nothing usable for are absent. Only a missing "#EXTM3U" header fails.
class M3UStreamParser
{
public:
    // Awaited for every entry before the next line is read; a failure it throws ends the parse.
    using EntryHandler = std::function<QCoro::Task<>(PlaylistEntry)>;
    // The same for synchronous readers on a worker thread.
    using EntryCallback = std::function<void(PlaylistEntry &&)>;

    // The state of one parse, fed a line at a time. Pure: no I/O, no callback.
    class Session
    {
    public:
        // Takes one line without its terminator. Gives the entry that the line completes, if
        // any (counted as handed on). Throws M3UParseError when the first non-empty line is
        // not a header.
        std::optional<PlaylistEntry> feed(QStringView line);
        // The lines have ended. Throws M3UParseError when no header was found.
        M3UParseResult finish() const;

        const std::optional<M3UHeader> &header() const { return m_header; }

        // For parsing a playlist in pieces (M3UParallelParser): a session for lines that follow
        // a header read elsewhere, and the continuation of this session with the state in which
        // later, which read the following lines from an "#EXTINF:" line on, ended.
        static Session afterHeader();
        void continueWith(const Session &later);

    private:
        std::optional<M3UHeader> m_header;
        // The text after "#EXTINF:" of the entry waiting for its address line; it is tokenized
        // only when the address comes, so an entry that never gets one costs a copy only.
        QString m_pendingAttributes;
        bool m_hasPendingEntry = false;
        QString m_pendingGroup;
        bool m_hasPendingGroup = false;
        qint64 m_entryCount = 0;
        qint64 m_skippedCount = 0;
        // Where the entries' texts are copied to; group titles and catch-up types are shared
        // between the entries that repeat them.
        M3UTextArena m_arena;
    };

    // Parses lines as they come from an asynchronous line sequence.
    static QCoro::Task<M3UParseResult> parse(Stream<QString> lines, EntryHandler onEntry);
    // Parses the lines of a local file (UTF-8; lines end at LF, CR or CR LF). Throws FileError
    // when the file cannot be opened or read.
    static QCoro::Task<M3UParseResult> parse(Url fileURL, EntryHandler onEntry);
    // The file form for worker threads, with a synchronous callback. Once token is cancelled the
    // parse stops with CancelledError before the next block of the file.
    static M3UParseResult parseFile(
        const QString &path, const EntryCallback &onEntry, CancellationToken token = CancellationToken());

    // The guide addresses of an "#EXTM3U" line (trimmed, header prefix included): those of
    // "url-tvg" when the key is there, even empty, else of "x-tvg-url".
    static M3UHeader parseHeader(QStringView line);

    // The entry of an "#EXTINF:" line's attributes (lower-cased keys) and title, the group of a
    // following "#EXTGRP:" line, and the address line.
    static PlaylistEntry makeEntry(const QHash<QString, QString> &attributes, const std::optional<QString> &title,
        const std::optional<QString> &group, Url url);
};
