#pragma once

#include "Core/Records/TopShelfSnapshot.h"

// Hands the continue-watching shelf to the outside shelf extension. Never fails: a snapshot that
// cannot be written is only logged.
class TopShelfPublishing
{
public:
    virtual ~TopShelfPublishing() = default;

    // Replaces the published snapshot.
    virtual void publish(TopShelfSnapshot snapshot) = 0;
};
