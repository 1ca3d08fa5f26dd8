#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QString>

// A portal on the loopback server for user "anna" with password "geheim", serving the catalog of
// tests/data/portal: two live groups of two channels (two with an archive), each as a stream and as an HLS list, a
// guide of past, current and future programmes around the present hour, two films and a series with two seasons, with
// logos and posters from the same server. The live streams, the archive, the films and the episodes are the committed
// test media. Programs that run against it sign in with its address.
class LoopbackPortal
{
public:
    LoopbackPortal();

    LoopbackHttpServer server;
};
