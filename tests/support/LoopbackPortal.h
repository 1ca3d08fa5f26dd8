#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QString>

// A portal with two live groups, a guide around the present hour and one movie, all on the
// loopback server, for user "anna" with password "geheim"; the live streams and the movie are
// the committed test media. Programs that run against it sign in with its address.
class LoopbackPortal
{
public:
    LoopbackPortal();

    LoopbackHttpServer server;
};
