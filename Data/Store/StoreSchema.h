#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables of one store as numbered steps: step i (from 0) takes a database from
// PRAGMA user_version i to i + 1. A released step never changes; a new one is appended.
struct StoreSchema
{
    QString storeName;
    QList<QStringList> steps;

    int version() const { return int(steps.size()); }
};
