#pragma once

#include <QString>
#include <QStringView>

// Removes credentials from any text before it reaches a log or a message: our own log lines,
// Qt's network error strings and libvlc's log lines all quote full addresses, credentials
// included. Addresses may sit anywhere in the text, several per line; everything that is not a
// secret stays as it was.
//
// What is replaced by "***":
// - the user information of every address ("http://user:pass@host/" → "http://***:***@host/");
// - the two credential segments of portal stream paths: "/live/…", "/movie/…", "/series/…" and
//   "/timeshift/…" followed by user name, password and at least one more segment, in addresses and
//   also as bare paths ("GET /live/u/p/1.ts"); and the short live form of an address,
//   "/<user>/<pass>/<id>" with exactly three segments of which the last is a number with an
//   optional extension;
// - the value of every parameter named username, password, user, pass, pwd, token, auth,
//   access_token, api_key or key (any letter case) written as name=value, in a query or anywhere
//   else;
// - the value of the same names as JSON members ("password": "x", also with escaped quotes inside
//   a JSON string, and numbers).
// JSON-escaped slashes ("http:\/\/host\/live\/…") count as slashes.
class Redaction
{
public:
    static QString redact(QStringView text);

    // The text that stands in for every removed secret: "***".
    static QString mask();
};
