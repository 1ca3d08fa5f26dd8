/*
 * Turns playlist lines into entries with a small state machine: feed() keeps the text of the
 * latest entry and group lines, and the next address line uses them up. The attributes are
 * tokenized only then, as views over the pending text, and buildEntry() copies what it keeps
 * before a later line can overwrite that text. The three readers differ in where lines come from
 * and how an entry is handed on, but each runs one Session from its first line to finish().
 * makeEntry() reaches the same buildEntry() from ready-made attributes, without an arena.
 */
#include "Network/M3U/M3UStreamParser.h"

#include "Core/Runtime/Text.h"
#include "Network/M3U/M3UAttributes.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UPlaylistFile.h"
#include "Network/M3U/M3UText.h"

#include <cstring>

namespace {

constexpr QStringView kHeaderPrefix = u"#EXTM3U";
constexpr QStringView kEntryPrefix = u"#EXTINF:";
constexpr QStringView kGroupPrefix = u"#EXTGRP:";
constexpr char16_t kByteOrderMark = 0xFEFF;

// The attributes the entry builder reads; the last occurrence of a key wins. An absent view is
// a key the line does not have, an empty one a key written with an empty value.
struct KnownAttributes
{
    std::optional<QStringView> tvgID;
    std::optional<QStringView> tvgName;
    std::optional<QStringView> tvgLogo;
    std::optional<QStringView> tvgChno;
    std::optional<QStringView> groupTitle;
    std::optional<QStringView> catchup;
    std::optional<QStringView> catchupType;
    std::optional<QStringView> catchupDays;
    std::optional<QStringView> timeshift;
    std::optional<QStringView> catchupSource;

    // key is lower-cased already.
    void setLowered(QStringView key, QStringView value)
    {
        if (std::optional<QStringView> *slot = slotOf(key, false))
            *slot = value;
    }

    // key as written in the line.
    void set(QStringView key, QStringView value)
    {
        std::optional<QStringView> *slot = nullptr;
        if (M3UText::isAscii(key))
            slot = slotOf(key, true);
        else
            // Lower-casing may turn a character outside ASCII into an ASCII one.
            slot = slotOf(key.toString().toLower(), false);
        // The slot points at a member of this object, not into the lower-cased temporary, which is
        // gone by now.
        if (slot)
            *slot = value;
    }

private:
    // Chooses by length first, so an unknown key is mostly rejected without comparing text. A case
    // label must equal the length of the names under it ("tvg-id" is 6), so a new key belongs
    // under its own length. With lowerAscii the key has to be ASCII, as equalsLowered() folds A to
    // Z only.
    std::optional<QStringView> *slotOf(QStringView key, bool lowerAscii)
    {
        const auto is = [key, lowerAscii](
                            QStringView name) { return lowerAscii ? M3UText::equalsLowered(key, name) : key == name; };
        switch (key.size()) {
        case 6:
            return is(u"tvg-id") ? &tvgID : nullptr;
        case 7:
            return is(u"catchup") ? &catchup : nullptr;
        case 8:
            if (is(u"tvg-name"))
                return &tvgName;
            if (is(u"tvg-logo"))
                return &tvgLogo;
            return is(u"tvg-chno") ? &tvgChno : nullptr;
        case 9:
            return is(u"timeshift") ? &timeshift : nullptr;
        case 11:
            return is(u"group-title") ? &groupTitle : nullptr;
        case 12:
            if (is(u"catchup-type"))
                return &catchupType;
            return is(u"catchup-days") ? &catchupDays : nullptr;
        case 14:
            return is(u"catchup-source") ? &catchupSource : nullptr;
        default:
            return nullptr;
        }
    }
};

std::optional<QStringView> nonEmpty(std::optional<QStringView> text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

// Copies of the line's texts: packed into the session's arena, or plain copies without one.
struct Copier
{
    M3UTextArena *arena = nullptr;

    QString copy(QStringView text) const { return arena ? arena->copy(text) : text.toString(); }
    // For texts that repeat from entry to entry: shared between them.
    QString shared(QStringView text) const { return arena ? arena->shared(text) : text.toString(); }

    std::optional<QString> nonEmpty(std::optional<QStringView> text) const
    {
        if (text && !text->isEmpty())
            return copy(*text);
        return std::nullopt;
    }
};

// The name comes from the title, then "tvg-name", then the last path component of the address, and
// an empty text counts as missing at each step. The views must stay valid until this returns; the
// entry holds copies.
PlaylistEntry buildEntry(const KnownAttributes &attributes, std::optional<QStringView> title,
    std::optional<QStringView> group, Url url, Copier copier = Copier())
{
    // The title often repeats "tvg-name"; the two then share one copy.
    std::optional<QString> tvgName = copier.nonEmpty(attributes.tvgName);
    QString name;
    if (const auto text = nonEmpty(title))
        name = tvgName && *tvgName == *text ? *tvgName : copier.copy(*text);
    else if (tvgName)
        name = *tvgName;
    else
        name = url.lastPathComponent();

    std::optional<Url> logoURL;
    if (const auto text = nonEmpty(attributes.tvgLogo))
        logoURL = Url::parse(copier.copy(*text));

    std::optional<QString> groupTitle;
    // Unlike "catchup" below, an empty "group-title" does fall back, here to the text of the group
    // line.
    if (const auto text = nonEmpty(attributes.groupTitle))
        groupTitle = copier.shared(*text);
    else if (const auto text = nonEmpty(group))
        groupTitle = copier.shared(*text);

    // A present but empty "catchup" does not fall back to "catchup-type".
    std::optional<QString> catchupType;
    if (const auto text = nonEmpty(attributes.catchup ? attributes.catchup : attributes.catchupType))
        catchupType = copier.shared(*text);

    std::optional<qint64> catchupDays;
    // Presence decides, not content: once "catchup-days" is on the line, "timeshift" is not
    // consulted, whatever the first one holds.
    if (const auto text = attributes.catchupDays ? attributes.catchupDays : attributes.timeshift)
        catchupDays = Text::strictInteger(*text);

    std::optional<qint64> channelNumber;
    if (attributes.tvgChno) {
        // Blanks around the number are tolerated and only positive numbers count: " 7 " gives 7,
        // while "0" leaves the channel number absent.
        const auto number = Text::strictInteger(M3UText::trimmedBlanks(*attributes.tvgChno));
        if (number && *number > 0)
            channelNumber = number;
    }

    // The url is moved from here, so whatever is derived from it, such as the fallback name, has
    // to be computed above.
    return PlaylistEntry {
        std::move(name),
        std::move(url),
        copier.nonEmpty(attributes.tvgID),
        std::move(tvgName),
        std::move(logoURL),
        std::move(groupTitle),
        std::move(catchupType),
        catchupDays,
        copier.nonEmpty(attributes.catchupSource),
        channelNumber,
    };
}

void assign(QString &target, QStringView text)
{
    // Keeps the buffer of earlier lines, so that pending lines cost no allocation.
    target.resize(text.size());
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.isEmpty())
        std::memcpy(target.data(), text.data(), size_t(text.size()) * sizeof(QChar));
}

} // namespace

std::optional<PlaylistEntry> M3UStreamParser::Session::feed(QStringView line)
{
    // The mark is looked for before trimming and again at the header check, so it is found both
    // ahead of leading whitespace and behind it. Once a header is known, neither test runs.
    if (!m_header && line.startsWith(QChar(kByteOrderMark)))
        line = line.sliced(1);
    line = M3UText::trimmedWhitespaceAndNewlines(line);
    if (line.isEmpty())
        return std::nullopt;

    if (!m_header) {
        if (line.startsWith(QChar(kByteOrderMark)))
            line = M3UText::trimmedWhitespaceAndNewlines(line.sliced(1));
        // The test is a case-sensitive prefix match, so "#EXTM3U8" passes too. On failure m_header
        // stays empty, and finish() would throw as well.
        if (!line.startsWith(kHeaderPrefix))
            throw M3UParseError(M3UParseError::Case::missingHeader);
        m_header = parseHeader(line);
        return std::nullopt;
    }

    if (line.startsWith(kEntryPrefix)) {
        // An entry line that replaces one still waiting for its address does so silently; the
        // replaced one is not added to m_skippedCount.
        assign(m_pendingAttributes, line.sliced(kEntryPrefix.size()));
        m_hasPendingEntry = true;
        // A group line counts only between its entry line and the address. This reset also drops a
        // group left over from the previous entry, which is why the address branch need not clear
        // it.
        m_hasPendingGroup = false;
        return std::nullopt;
    }
    if (line.startsWith(kGroupPrefix)) {
        assign(m_pendingGroup, M3UText::trimmedBlanks(line.sliced(kGroupPrefix.size())));
        m_hasPendingGroup = true;
        return std::nullopt;
    }
    // Other directives and comments leave the pending state alone, so they may stand between an
    // entry line and its address.
    if (line.startsWith(u'#'))
        return std::nullopt;

    // Cleared before the address is judged, so one entry line serves at most one address: a second
    // address line right after it is counted as skipped.
    const bool hadPendingEntry = std::exchange(m_hasPendingEntry, false);
    if (hadPendingEntry) {
        auto url = Url::parse(m_arena.copy(line));
        // A relative address such as "live/1.ts" has no scheme and ends up among the skipped
        // lines.
        if (url && url->hasScheme()) {
            KnownAttributes attributes;
            // The views kept in attributes are used after the scan, which works because
            // m_pendingAttributes is not changed before the entry has been built.
            const auto title = scanM3UAttributes(m_pendingAttributes, true,
                [&attributes](QStringView key, QStringView value) { attributes.set(key, value); });
            const std::optional<QStringView> group
                = m_hasPendingGroup ? std::optional<QStringView>(m_pendingGroup) : std::nullopt;
            ++m_entryCount;
            return buildEntry(attributes, title, group, std::move(*url), Copier { &m_arena });
        }
    }
    // Reached by an address without a waiting entry line, and by one that does not parse or lacks
    // a scheme.
    ++m_skippedCount;
    return std::nullopt;
}

M3UStreamParser::Session M3UStreamParser::Session::afterHeader()
{
    // The empty header only makes feed() treat the first line as an ordinary one and keeps
    // finish() from throwing; it carries no guide addresses.
    Session session;
    session.m_header = M3UHeader();
    return session;
}

void M3UStreamParser::Session::continueWith(const Session &later)
{
    // The pending state is replaced, not merged: later began at an entry line, which would have
    // displaced whatever was waiting here. Counts add up, so 3 entries and 1 skipped followed by 2
    // and 0 give 5 and 1. The header stays this session's own.
    m_pendingAttributes = later.m_pendingAttributes;
    m_hasPendingEntry = later.m_hasPendingEntry;
    m_pendingGroup = later.m_pendingGroup;
    m_hasPendingGroup = later.m_hasPendingGroup;
    m_entryCount += later.m_entryCount;
    m_skippedCount += later.m_skippedCount;
}

M3UParseResult M3UStreamParser::Session::finish() const
{
    // An entry still waiting for its address at the end appears in neither count.
    if (!m_header)
        throw M3UParseError(M3UParseError::Case::missingHeader);
    return M3UParseResult { *m_header, m_entryCount, m_skippedCount };
}

QCoro::Task<M3UParseResult> M3UStreamParser::parse(Stream<QString> lines, EntryHandler onEntry)
{
    // The session lives in the coroutine frame, so its pending text survives each suspension in
    // next() or onEntry().
    Session session;
    while (const std::optional<QString> line = co_await lines.next()) {
        if (auto entry = session.feed(*line))
            co_await onEntry(std::move(*entry));
    }
    co_return session.finish();
}

QCoro::Task<M3UParseResult> M3UStreamParser::parse(Url fileURL, EntryHandler onEntry)
{
    M3UPlaylistFile file(fileURL.toLocalFile());
    Session session;
    // Lines are read without suspending; only the handler can give up the thread.
    while (const auto line = file.nextLine()) {
        if (auto entry = session.feed(*line))
            co_await onEntry(std::move(*entry));
    }
    co_return session.finish();
}

M3UParseResult M3UStreamParser::parseFile(const QString &path, const EntryCallback &onEntry, CancellationToken token)
{
    // The loop never looks at the token: cancellation surfaces as an exception from the file
    // reader.
    M3UPlaylistFile file(path, std::move(token));
    Session session;
    while (const auto line = file.nextLine()) {
        if (auto entry = session.feed(*line))
            onEntry(std::move(*entry));
    }
    return session.finish();
}

M3UHeader M3UStreamParser::parseHeader(QStringView line)
{
    std::optional<QStringView> urlTvg;
    std::optional<QStringView> xTvgUrl;
    // The std::min keeps the slice in range for a line shorter than the prefix, which a direct
    // caller could pass.
    scanM3UAttributes(
        line.sliced(std::min(line.size(), kHeaderPrefix.size())), false, [&](QStringView key, QStringView value) {
            const QString lowered = key.toString().toLower();
            if (lowered == u"url-tvg")
                urlTvg = value;
            else if (lowered == u"x-tvg-url")
                xTvgUrl = value;
        });

    M3UHeader header;
    const std::optional<QStringView> addresses = urlTvg ? urlTvg : xTvgUrl;
    if (!addresses)
        return header;
    // For "a.xml, b.xml,," the split yields "a.xml" and " b.xml", and the second is trimmed before
    // parsing. Pieces that do not parse are dropped, but relative ones are kept, as no scheme is
    // required here.
    for (const QStringView piece : addresses->split(u',', Qt::SkipEmptyParts)) {
        // The empty text is a valid relative reference, but a blank piece names no guide.
        const QStringView trimmed = M3UText::trimmedBlanks(piece);
        if (trimmed.isEmpty())
            continue;
        if (auto url = Url::parse(trimmed.toString()))
            header.epgURLs.append(std::move(*url));
    }
    return header;
}

PlaylistEntry M3UStreamParser::makeEntry(const QHash<QString, QString> &attributes, const std::optional<QString> &title,
    const std::optional<QString> &group, Url url)
{
    // Holds views into the caller's hash, which outlives them. Keys are compared exactly, so one
    // that is not lower-cased matches nothing.
    KnownAttributes known;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        known.setLowered(it.key(), it.value());
    const auto view
        = [](const std::optional<QString> &text) { return text ? std::optional<QStringView>(*text) : std::nullopt; };
    return buildEntry(known, view(title), view(group), std::move(url));
}
