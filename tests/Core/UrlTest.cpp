/*
 * Describes how Url splits, rebuilds, encodes and compares addresses. The central rule is that an
 * address keeps its text exactly as written: parse() must give back the same text, rebuilding from
 * the components must give an equal address, and equality compares text alone. Decoding and
 * encoding happen only in the accessors, builders and toQUrl(), which have tables of their own. An
 * absent component and an empty one are different throughout, so shown() writes the absent one as
 * a marker before it goes into a table. The last test runs the parser and toQUrl() over a playlist
 * file.
 */
#include "Core/Runtime/Url.h"

#include "tests/support/TestSupport.h"

#include <QtTest>

namespace {

// Absent components are written "<none>" in the tables, so that they differ from empty ones.
const QString kNone = QStringLiteral("<none>");

// Turns an optional into a plain string for a table cell, so a failed comparison prints something
// readable.
QString shown(const std::optional<QString> &value)
{
    return value ? *value : kNone;
}

// For addresses that a test takes for granted. QVERIFY cannot be used in a function that returns a
// value, so a refused address ends the whole run through qFatal().
Url parsed(const QString &text)
{
    const auto url = Url::parse(text);
    if (!url)
        qFatal("not an address: %s", qPrintable(text));
    return *url;
}

using Maybe = std::optional<QString>;

// The cells must be streamed in the order in which parse_data() adds its columns, since a row is
// matched to them by position.
void addSplit(const char *name, const QString &text, const Maybe &scheme, const Maybe &userInfo, const Maybe &host,
    const Maybe &port, const QString &path, const Maybe &query, const Maybe &fragment)
{
    QTest::newRow(name) << text << shown(scheme) << shown(userInfo) << shown(host) << shown(port) << path
                        << shown(query) << shown(fragment);
}

} // namespace

// Makes these types known to the meta type system, which test tables use for their cells. The
// macro specializes a template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Url::Components)
Q_DECLARE_METATYPE(QList<Url::QueryItem>)

class UrlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("fragment");
        const auto no = std::nullopt;

        // References of RFC 3986 section 5.4, split without resolving them.
        addSplit("base", "http://a/b/c/d;p?q", "http", no, "a", no, "/b/c/d;p", "q", no);
        // Without "//" behind the scheme there is no authority, so "h" is the path and the host is
        // absent.
        addSplit("g:h", "g:h", "g", no, no, no, "h", no, no);
        addSplit("g", "g", no, no, no, no, "g", no, no);
        addSplit("./g", "./g", no, no, no, no, "./g", no, no);
        // Two leading slashes open an authority even without a scheme, so "g" is the host and the
        // path is empty.
        addSplit("//g", "//g", no, no, "g", no, "", no, no);
        addSplit("?y", "?y", no, no, no, no, "", "y", no);
        addSplit("#s", "#s", no, no, no, no, "", no, "s");
        addSplit("g;x?y#s", "g;x?y#s", no, no, no, no, "g;x", "y", "s");
        addSplit("../../g", "../../g", no, no, no, no, "../../g", no, no);
        // The query runs up to the first "#" or the end, so slashes and dots in it do not belong
        // to the path.
        addSplit("g?y/./x", "g?y/./x", no, no, no, no, "g", "y/./x", no);
        addSplit("g#s/../x", "g#s/../x", no, no, no, no, "g", no, "s/../x");
        addSplit("http:g", "http:g", "http", no, no, no, "g", no, no);

        // Nothing is normalized: the capitals in scheme and host stay, and so does the leading
        // zero of the port.
        addSplit("full", "HTTPS://User:Pw@Example.COM:08/a/B?x=1&y#frag", "HTTPS", "User:Pw", "Example.COM", "08",
            "/a/B", "x=1&y", "frag");
        // The last "@" of the authority ends the user part, so "u:p@ss:w" belongs to the user and
        // "h" is the host.
        addSplit("at and colon in password", "http://u:p@ss:w@h:80/x", "http", "u:p@ss:w", "h", "80", "/x", no, no);
        // The colon is there but no digits follow, so the port is present and empty. It must not
        // become absent, or the colon would be lost on rebuilding.
        addSplit("empty port", "http://h:/", "http", no, "h", "", "/", no, no);
        addSplit("empty host with port", "http://:80/x", "http", no, "", "80", "/x", no, no);
        addSplit("encoded host", "http://b%C3%BCcher.de/", "http", no, "b%C3%BCcher.de", no, "/", no, no);
        // The colons inside the brackets belong to the address. Only the one behind "]" starts the
        // port.
        addSplit("ipv6", "http://[2409:8087:3869:8021:1001::e5]:6610/PLTV/index.m3u8", "http", no,
            "[2409:8087:3869:8021:1001::e5]", "6610", "/PLTV/index.m3u8", no, no);
        addSplit("ipv6 unspecified", "http://[::]/", "http", no, "[::]", no, "/", no, no);
        addSplit("ipv6 full", "http://[1:2:3:4:5:6:7:8]", "http", no, "[1:2:3:4:5:6:7:8]", no, "", no, no);
        addSplit("ipv6 with ipv4", "http://[::ffff:192.0.2.1]:1/", "http", no, "[::ffff:192.0.2.1]", "1", "/", no, no);
        addSplit("ipv6 zone", "http://[fe80::1%25eth0]/", "http", no, "[fe80::1%25eth0]", no, "/", no, no);
        addSplit("ipvfuture", "http://[v1.fe:x]/", "http", no, "[v1.fe:x]", no, "/", no, no);
        addSplit("mailto", "mailto:x", "mailto", no, no, no, "x", no, no);
        // Three slashes mean an authority with an empty host, followed by an absolute path.
        addSplit("file", "file:///tmp/a b.m3u", "file", no, "", no, "/tmp/a b.m3u", no, no);
        addSplit("no scheme with host", "//h:1?q", no, no, "h", "1", "", "q", no);
        // The colon comes after a slash, so it cannot end a scheme.
        addSplit("absolute path", "/a:b/c", no, no, no, no, "/a:b/c", no, no);
        addSplit("blanks and non-ascii kept", QStringLiteral("http://h/a b/ü?q=ä ö#f g"), "http", no, "h", no,
            QStringLiteral("/a b/ü"), QStringLiteral("q=ä ö"), "f g");
        // Escapes are not checked while splitting, so a "%" without two hex digits passes through
        // untouched.
        addSplit("bad escape kept", "http://h/100%?a=%zz", "http", no, "h", no, "/100%", "a=%zz", no);
        addSplit("second hash in fragment", "http://h/#a#b", "http", no, "h", no, "/", no, "a#b");
        addSplit("empty query and fragment", "http://h/?#", "http", no, "h", no, "/", "", "");
        // A "?" ends the authority as a slash does, which leaves the path empty.
        addSplit("slash in query", "http://h?a=/b", "http", no, "h", no, "", "a=/b", no);
        // "localhost" fits the form of a scheme, so a host and port written without "//" are read
        // as scheme and path.
        addSplit("scheme-like host", "localhost:8080/x", "localhost", no, no, no, "8080/x", no, no);
    }

    void parse()
    {
        QFETCH(QString, text);
        const auto url = Url::parse(text);
        QVERIFY(url);
        QCOMPARE(url->text(), text);
        // QTEST compares with the cell of the named column in the current row.
        QTEST(shown(url->scheme()), "scheme");
        QTEST(shown(url->userInfo()), "userInfo");
        QTEST(shown(url->host()), "host");
        QTEST(shown(url->port()), "port");
        QTEST(url->path(), "path");
        QTEST(shown(url->query()), "query");
        QTEST(shown(url->fragment()), "fragment");
        QFETCH(QString, host);
        QCOMPARE(url->hasAuthority(), host != kNone);
        // The components form the same text again.
        QCOMPARE(Url::fromComponents(url->components()), url);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << "";
        QTest::newRow("empty scheme") << ":x";
        QTest::newRow("scheme starts with digit") << "1http://h/";
        QTest::newRow("blank in scheme") << "ht tp://h/";
        QTest::newRow("non-ascii in scheme") << QStringLiteral("hü://h/");
        // "a b" is no scheme because of the blank, and a relative path may not have a colon in its
        // first segment, so neither reading is left.
        QTest::newRow("colon in first relative segment") << "a b:c";
        QTest::newRow("unclosed ipv6") << "http://[::1/";
        QTest::newRow("junk after ipv6") << "http://[::1]x/";
        QTest::newRow("not ipv6") << "http://[zz]/";
        QTest::newRow("ipv6 nine groups") << "http://[1:2:3:4:5:6:7:8:9]/";
        // Without "::" exactly eight groups are needed, so seven are too few, just as nine are too
        // many.
        QTest::newRow("ipv6 seven groups") << "http://[1:2:3:4:5:6:7]/";
        // With two gaps nobody could tell how many zero groups each one covers.
        QTest::newRow("ipv6 two gaps") << "http://[1::2::3]/";
        QTest::newRow("ipv6 group too long") << "http://[12345::1]/";
        QTest::newRow("ipv6 bad ipv4") << "http://[::1.2.3.256]/";
        // %25 announces a zone, but no name follows it.
        QTest::newRow("ipv6 empty zone") << "http://[fe80::1%25]/";
        QTest::newRow("bracket in host") << "http://a[b]/";
        QTest::newRow("letter in port") << "http://h:8a/";
        QTest::newRow("two ports") << "http://h:1:2/";
        // Line feed, tab and delete are control characters and are refused, while a blank is kept,
        // as the table above shows.
        QTest::newRow("line feed") << "http://h/a\nb";
        QTest::newRow("tab") << "http://h/a\tb";
        QTest::newRow("delete") << QStringLiteral("http://h/\u007F");
    }

    void refused()
    {
        QFETCH(QString, text);
        QVERIFY(!Url::parse(text));
    }

    void accessors()
    {
        // One address for many accessors: user() and password() leave escapes alone, while the
        // host, path and last component are decoded. %41 is "A", which gives "ExAmple.COM", and
        // the port text "08" becomes 8.
        const Url url = parsed(QStringLiteral("http://us%20er:p@ss@Ex%41mple.COM:08/a%2Fb/%C3%A9%20x/?q=1"));
        QCOMPARE(url.user(), QStringLiteral("us%20er"));
        QCOMPARE(url.password(), QStringLiteral("p@ss"));
        QCOMPARE(url.decodedHost(), QStringLiteral("ExAmple.COM"));
        QCOMPARE(url.portNumber(), 8);
        // An escaped slash turns into a real one, so the decoded path no longer shows where the
        // segments were.
        QCOMPARE(url.decodedPath(), QStringLiteral("/a/b/é x/"));
        QCOMPARE(url.lastPathComponent(), QStringLiteral("é x"));

        const Url userOnly = parsed(QStringLiteral("ftp://anon@h/"));
        QCOMPARE(userOnly.user(), QStringLiteral("anon"));
        QCOMPARE(userOnly.password(), std::nullopt);
        const Url emptyPassword = parsed(QStringLiteral("ftp://anon:@h/"));
        // A colon with nothing behind it gives an empty password. Without the colon there is none,
        // as in the case before.
        QCOMPARE(emptyPassword.password(), QStringLiteral(""));
        const Url noUser = parsed(QStringLiteral("ftp://h/"));
        QCOMPARE(noUser.user(), std::nullopt);
        QCOMPARE(noUser.decodedHost(), QStringLiteral("h"));
        QCOMPARE(parsed(QStringLiteral("mailto:x")).decodedHost(), std::nullopt);

        QCOMPARE(parsed(QStringLiteral("http://h:/")).portNumber(), std::nullopt);
        QCOMPARE(parsed(QStringLiteral("http://h/")).portNumber(), std::nullopt);
        QCOMPARE(parsed(QStringLiteral("http://h:65535/")).portNumber(), 65535);
        // 65535 is the largest port. Larger numbers stay in the text but have no port number.
        QCOMPARE(parsed(QStringLiteral("http://h:65536/")).portNumber(), std::nullopt);
        // Leading zeros do not count, so the length of the text must not decide about the range.
        QCOMPARE(parsed(QStringLiteral("http://h:0000000000000000000080/")).portNumber(), 80);
        // Twenty nines do not fit into 64 bits, so the conversion must notice the overflow and not
        // wrap around.
        QCOMPARE(parsed(QStringLiteral("http://[::1]:99999999999999999999/")).portNumber(), std::nullopt);
    }

    void lastPathComponent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("component");
        // The slash in the query must not be taken for the last one of the path.
        QTest::newRow("file") << "http://h/a/b.ts?x=/y"
                              << "b.ts";
        // A slash at the end is passed over, so the name before it is returned. The root has no
        // such name and gives "/" itself.
        QTest::newRow("trailing slash") << "http://h/a/b/"
                                        << "b";
        QTest::newRow("root") << "http://h/"
                              << "/";
        QTest::newRow("no path") << "http://h"
                                 << "";
        QTest::newRow("relative") << "index.m3u8"
                                  << "index.m3u8";
        QTest::newRow("decoded") << "http://h/a%20b.m3u"
                                 << "a b.m3u";
    }

    void lastPathComponent()
    {
        QFETCH(QString, text);
        QTEST(parsed(text).lastPathComponent(), "component");
    }

    void queryItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Url::QueryItem>>("items");
        using Items = QList<Url::QueryItem>;
        QTest::newRow("no query") << "http://h/" << Items {};
        // An empty query gives no items, although splitting an empty text would yield one empty
        // piece.
        QTest::newRow("empty query") << "http://h/?" << Items {};
        // "b" has no value at all, while "c=" has an empty one.
        QTest::newRow("pairs") << "http://h/?a=1&b&c=" << Items { { "a", "1" }, { "b", std::nullopt }, { "c", "" } };
        // "&a&&" splits into "", "a", "" and "". Empty pieces are kept as items with an empty
        // name.
        QTest::newRow("empty pieces") << "http://h/?&a&&"
                                      << Items { { "", std::nullopt }, { "a", std::nullopt }, { "", std::nullopt },
                                             { "", std::nullopt } };
        QTest::newRow("only equals") << "http://h/?=" << Items { { "", "" } };
        // Splitting comes before decoding, so the escaped "=" and "&" end up inside the value. A
        // plus stays a plus and does not turn into a blank.
        QTest::newRow("decoded, plus kept") << "http://h/?n%20a+me=v%3Da+b%26c" << Items { { "n a+me", "v=a+b&c" } };
        // Only the first "=" separates, so the rest of the piece, "=b=", is the value.
        QTest::newRow("second equals in value") << "http://h/?a==b=" << Items { { "a", "=b=" } };
        QTest::newRow("fragment not in query") << "http://h/?a=1#b=2" << Items { { "a", "1" } };
        QTest::newRow("non-ascii") << QStringLiteral("http://h/?k=%C3%A4ö") << Items { { "k", QStringLiteral("äö") } };
    }

    void queryItems()
    {
        QFETCH(QString, text);
        QTEST(parsed(text).queryItems(), "items");
    }

    void percentEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("unreserved stay") << "AZaz09-._~"
                                         << "AZaz09-._~";
        // Everything outside the unreserved characters is escaped, with "/" and "%" among them, so
        // the result fits into any single component.
        QTest::newRow("reserved and blank") << " :/?#[]@!$&'()*+,;=%"
                                            << "%20%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25";
        QTest::newRow("two-byte") << QStringLiteral("é") << "%C3%A9";
        QTest::newRow("three-byte") << QStringLiteral("€") << "%E2%82%AC";
        QTest::newRow("four-byte") << QStringLiteral("\U0001F600") << "%F0%9F%98%80";
        // Half a surrogate pair has no UTF-8 form, so U+FFFD is encoded in its place.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "%EF%BF%BD";
        QTest::newRow("empty") << ""
                               << "";
    }

    void percentEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(Url::percentEncode(text), encoded);
        // The lone surrogate is left out, because its escapes decode to U+FFFD and not to the
        // original unit.
        if (!text.contains(QChar(0xD800)))
            QCOMPARE(Url::percentDecode(encoded), text);
    }

    void percentDecode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("plain") << "a+b"
                               << "a+b";
        QTest::newRow("lower-case hex") << "%c3%a9%2f" << QStringLiteral("é/");
        QTest::newRow("lone percent") << "100%"
                                      << "100%";
        QTest::newRow("one digit") << "%4"
                                   << "%4";
        // Decoding goes on behind a broken escape: "%zz" stays and "%41" still becomes "A".
        QTest::newRow("not hex") << "%zz%41"
                                 << "%zzA";
        // Bytes that form no valid UTF-8 keep their escapes, so nothing is replaced or lost.
        QTest::newRow("invalid byte kept") << "%FFa%C3%A9" << QStringLiteral("%FFaé");
        QTest::newRow("truncated sequence") << "%C3x"
                                            << "%C3x";
        // C0 AF would be a slash spelled with one byte too many. Such overlong forms are invalid
        // UTF-8 and stay escaped.
        QTest::newRow("overlong") << "%C0%AF"
                                  << "%C0%AF";
        // ED A0 80 would be U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate") << "%ED%A0%80"
                                           << "%ED%A0%80";
        // E2 82 lacks its third byte, and the next E2 starts a new sequence. The first two stay
        // escaped, and the complete three bytes become the euro sign.
        QTest::newRow("valid after invalid") << "%E2%82%E2%82%AC" << QStringLiteral("%E2%82€");
        QTest::newRow("four-byte") << "%F0%9F%98%80" << QStringLiteral("\U0001F600");
        // F4 90 80 80 would be U+110000, one past the last code point U+10FFFF.
        QTest::newRow("beyond unicode") << "%F4%90%80%80"
                                        << "%F4%90%80%80";
        // A leading U+FEFF is part of the text and must survive, although Qt's own UTF-8 decoding
        // drops it.
        QTest::newRow("byte order mark first") << "%EF%BB%BFpw" << QStringLiteral("\uFEFFpw");
        QTest::newRow("byte order mark after an escape") << "%C3%A9%EF%BB%BF" << QStringLiteral("\u00E9\uFEFF");
        QTest::newRow("byte order mark alone") << "%EF%BB%BF" << QStringLiteral("\uFEFF");
    }

    void percentDecode()
    {
        QFETCH(QString, text);
        QTEST(Url::percentDecode(text), "decoded");
    }

    void encodedPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        // Valid escapes are neither decoded nor written anew, so "%2f" even keeps its lower-case
        // letter.
        QTest::newRow("clean path unchanged") << "http://h/a%2fb/;x=1:@!$'()*+,~"
                                              << "/a%2fb/;x=1:@!$'()*+,~";
        QTest::newRow("blank and non-ascii") << QStringLiteral("http://h/a b/ü") << "/a%20b/%C3%BC";
        // A "%" that starts no escape becomes "%25" itself, so "%zz" turns into "%25zz".
        QTest::newRow("lone percent") << "http://h/100%/%zz"
                                      << "/100%25/%25zz";
        QTest::newRow("brackets and marks") << "http://h/[a]|\"<>\\^`{}"
                                            << "/%5Ba%5D%7C%22%3C%3E%5C%5E%60%7B%7D";
    }

    void encodedPath()
    {
        QFETCH(QString, text);
        QTEST(parsed(text).encodedPath(), "path");
    }

    void building()
    {
        Url::Components parts;
        parts.scheme = QStringLiteral("zuvotv");
        parts.host = QStringLiteral("play");
        // queryText() escapes names and values, so the "&", "=" and "#" of the value cannot split
        // the query or end it.
        parts.query = Url::queryText({ { QStringLiteral("item"), QStringLiteral("a b&c=ä#") } });
        const auto link = Url::fromComponents(parts);
        QVERIFY(link);
        QCOMPARE(link->text(), QStringLiteral("zuvotv://play?item=a%20b%26c%3D%C3%A4%23"));
        QCOMPARE(link->queryItems().value(0).value, QStringLiteral("a b&c=ä#"));

        // Starts from nothing again, so the query of the first address does not carry over.
        parts = {};
        parts.scheme = QStringLiteral("http");
        parts.userInfo = QStringLiteral("u:p");
        parts.host = QStringLiteral("[::1]");
        parts.port = QStringLiteral("8080");
        parts.path = QStringLiteral("/x");
        parts.fragment = QStringLiteral("f");
        QCOMPARE(Url::fromComponents(parts)->text(), QStringLiteral("http://u:p@[::1]:8080/x#f"));
        // An item without a value gets no "=". QString() is a value that is present and empty, so
        // it gets one.
        QCOMPARE(Url::queryText({ { QStringLiteral("a"), std::nullopt }, { QStringLiteral("b"), QString() } }),
            QStringLiteral("a&b="));
    }

    void buildingRefused_data()
    {
        QTest::addColumn<Url::Components>("parts");
        Url::Components base;
        base.scheme = QStringLiteral("http");
        base.host = QStringLiteral("h");

        // Each row starts from the valid base and breaks one thing, so the refusal can only come
        // from that change.
        Url::Components parts = base;
        parts.path = QStringLiteral("x");
        QTest::newRow("relative path behind host") << parts;
        parts = base;
        parts.host = std::nullopt;
        parts.port = QStringLiteral("80");
        QTest::newRow("port without host") << parts;
        parts = base;
        parts.host = std::nullopt;
        parts.userInfo = QStringLiteral("u");
        QTest::newRow("user without host") << parts;
        parts = base;
        parts.host = std::nullopt;
        // Behind "http:" the text "//x" would be read back as the host "x".
        parts.path = QStringLiteral("//x");
        QTest::newRow("double slash without host") << parts;
        parts = base;
        parts.scheme = QStringLiteral("1x");
        QTest::newRow("bad scheme") << parts;
        parts = base;
        // The slash would end the host early, and the rest would move into the path on reading.
        parts.host = QStringLiteral("h/x");
        QTest::newRow("slash in host") << parts;
        parts = base;
        parts.port = QStringLiteral("8o");
        QTest::newRow("bad port") << parts;
        parts = base;
        // Delimiters of later components must arrive escaped, because a raw "?" here or "#" in a
        // query would shift the boundary.
        parts.path = QStringLiteral("/a?b");
        QTest::newRow("question mark in path") << parts;
        parts = base;
        parts.query = QStringLiteral("a#b");
        QTest::newRow("hash in query") << parts;
    }

    void buildingRefused()
    {
        QFETCH(Url::Components, parts);
        QVERIFY(!Url::fromComponents(parts));
    }

    void copies()
    {
        // Has each component filled in, so the copies below show that only the named part changes.
        const Url server = parsed(QStringLiteral("http://u:p@Host:80/panel/?x=1#f"));
        QCOMPARE(server.withPath(QStringLiteral("/live/a%20b/1.ts"))->text(),
            QStringLiteral("http://u:p@Host:80/live/a%20b/1.ts?x=1#f"));
        QCOMPARE(server.withQuery(QStringLiteral("username=a&password=b"))->text(),
            QStringLiteral("http://u:p@Host:80/panel/?username=a&password=b#f"));
        // Without a query the "?" goes too, while the fragment stays.
        QCOMPARE(server.withQuery(std::nullopt)->text(), QStringLiteral("http://u:p@Host:80/panel/#f"));
        // Takes plain text and escapes it, so "%" becomes "%25" and "?" becomes "%3F". withPath()
        // takes a path that is already escaped and leaves it as it is.
        QCOMPARE(server.withDecodedPath(u"/a b/100%/é?.m3u8")->text(),
            QStringLiteral("http://u:p@Host:80/a%20b/100%25/%C3%A9%3F.m3u8?x=1#f"));
        QVERIFY(!server.withPath(QStringLiteral("relative")));
        // The address has no host, so a path with two leading slashes would be read as one.
        QVERIFY(!parsed(QStringLiteral("mailto:x")).withPath(QStringLiteral("//x")));
    }

    void localFiles()
    {
        const auto file = Url::fromLocalFile(QStringLiteral("/tmp/a b/100%ü.m3u"));
        QVERIFY(file);
        // The host is present but empty, which gives the three slashes. The blank, the percent
        // sign and the umlaut are escaped, and toLocalFile() has to undo just that.
        QCOMPARE(file->text(), QStringLiteral("file:///tmp/a%20b/100%25%C3%BC.m3u"));
        QVERIFY(file->isLocalFile());
        QCOMPARE(file->toLocalFile(), QStringLiteral("/tmp/a b/100%ü.m3u"));
        QVERIFY(!Url::fromLocalFile(QStringLiteral("relative/x.m3u")));
        // Schemes are compared without regard to case here, even though the text keeps its
        // capitals.
        QVERIFY(parsed(QStringLiteral("FILE:///x")).isLocalFile());
        QVERIFY(!parsed(QStringLiteral("http://h/x")).isLocalFile());
        QCOMPARE(parsed(QStringLiteral("http://h/x")).toLocalFile(), QString());
    }

    void toQUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("clean") << "https://h:8080/a/b.m3u8?x=1&y=%2B#f"
                               << QByteArray("https://h:8080/a/b.m3u8?x=1&y=%2B#f");
        QTest::newRow("escapes kept") << "http://h/a%2Fb%20c" << QByteArray("http://h/a%2Fb%20c");
        // Repairs what QUrl would not take as it stands: blanks and letters beyond ASCII become
        // escapes, and the lone "%" at the end becomes "%25".
        QTest::newRow("blank, non-ascii, lone percent") << QStringLiteral(
            "http://h/a b/ü?q=ä ö&p=100%") << QByteArray("http://h/a%20b/%C3%BC?q=%C3%A4%20%C3%B6&p=100%25");
        QTest::newRow("ipv6") << "http://[2409:8087::e5]:6610/x" << QByteArray("http://[2409:8087::e5]:6610/x");
        // The "@" inside the password is escaped, so that the host still starts behind the right
        // one.
        QTest::newRow("at sign in password") << "http://u:p@ss@h/" << QByteArray("http://u:p%40ss@h/");
        // The escaped host is decoded first and then written in its ASCII form, so it gives the
        // same result as the raw one in the next row.
        QTest::newRow("encoded idn host") << "http://b%C3%BCcher.de/" << QByteArray("http://xn--bcher-kva.de/");
        QTest::newRow("raw idn host") << QStringLiteral("http://bücher.de/") << QByteArray("http://xn--bcher-kva.de/");
        QTest::newRow("file") << "file:///tmp/a b.m3u" << QByteArray("file:///tmp/a%20b.m3u");
    }

    void toQUrl()
    {
        QFETCH(QString, text);
        const QUrl url = parsed(text).toQUrl();
        // Checked before the text, so that a refused address shows QUrl's own error message.
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QTEST(url.toEncoded(), "encoded");
    }

    // Url::parse() accepts the blank in the host, so the refusal shows only in the result of
    // toQUrl(), which has to be invalid.
    void toQUrlRefusesBadHost() { QVERIFY(!parsed(QStringLiteral("http://h x/")).toQUrl().isValid()); }

    void equalityIsText()
    {
        const Url a = parsed(QStringLiteral("http://h/a"));
        QCOMPARE(a, parsed(QStringLiteral("http://h/a")));
        QVERIFY(a != parsed(QStringLiteral("http://H/a")));
        // %61 is the escape of "a". A server would see the same path, but the texts differ, so the
        // addresses do as well.
        QVERIFY(a != parsed(QStringLiteral("http://h/%61")));
        // Precomposed and decomposed letters are different addresses.
        QVERIFY(parsed(QStringLiteral("http://h/\u00E9")) != parsed(QStringLiteral("http://h/e\u0301")));
        // Equal addresses need equal hashes, or lookups in a QHash or QSet would miss them.
        QCOMPARE(qHash(a), qHash(parsed(QStringLiteral("http://h/a"))));

        const QVariant variant = QVariant::fromValue(a);
        QCOMPARE(variant.value<Url>(), a);
    }

    void realPlaylistAddresses()
    {
        // Every address line of a real playlist, most of them on IPv6 literals, is accepted.
        QFile file(TestSupport::realDataPath(QStringLiteral("m3u/fanmingming_tv_ipv6.m3u")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int literals = 0;
        while (!file.atEnd()) {
            // readLine() keeps the line end, which Url::parse() would refuse as a control
            // character, so it is trimmed off first.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Empty lines and those that start with "#", the comments and directives of the
            // playlist format, hold no address.
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const auto url = Url::parse(line);
            QVERIFY2(url, qPrintable(line));
            QVERIFY2(url->host() && !url->host()->isEmpty(), qPrintable(line));
            QVERIFY2(url->toQUrl().isValid(), qPrintable(line));
            if (url->host()->startsWith(u'['))
                ++literals;
        }
        // Guards against a pass that proves nothing: with an empty file, or one without bracketed
        // hosts, the loop alone would succeed.
        QVERIFY(literals > 0);
    }
};

QTEST_GUILESS_MAIN(UrlTest)
#include "UrlTest.moc"
