#pragma once

#include "Core/Contracts/TopShelfPublishing.h"

#include <QList>

// Keeps every published shelf snapshot, the last one being the current shelf.
class FakeTopShelfPublisher : public TopShelfPublishing
{
public:
    QList<TopShelfSnapshot> published;

    void publish(TopShelfSnapshot snapshot) override { published.append(std::move(snapshot)); }
};
