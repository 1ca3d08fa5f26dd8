#pragma once

#include "Core/Records/SourceCredentials.h"

#include <QString>

// A short text that is the same for every profile pointing at the same source and holds no
// password. Profiles keep it, sign-in looks for an existing profile with it, and maintenance
// merges profiles that share one. Stored fingerprints depend on every rule here.
class SourceFingerprint
{
public:
    SourceFingerprint() = delete;

    // SHA-256 of the source's identifying text, as 64 lower-case hexadecimal digits:
    // - a portal: "xtream|" + lower-cased host (as written) + ":" and the port when the address
    //   names one + "|" + lower-cased user name; password, scheme and path are left out;
    // - a local playlist: "m3u-file|" + the file name, so the folder plays no part;
    // - a remote playlist: "m3u|" + the content identity's normalized key of its address.
    // Pure; callable from any thread.
    static QString fingerprint(const SourceCredentials &credentials);
};
