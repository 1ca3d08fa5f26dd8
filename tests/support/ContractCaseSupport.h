#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"
#include "Core/Runtime/Instant.h"
#include "tests/support/RecordBuilders.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <optional>

// What the contract cases share besides the record builders.
namespace ContractCaseSupport {

inline const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
inline const QUuid kOtherProfile = QUuid::fromString(QStringLiteral("0a4e6c2d-8f31-4b6e-a1c7-5d9e2f4b7a02"));

using RecordBuilders::at;
using RecordBuilders::channel;
using RecordBuilders::programme;
using RecordBuilders::vodItem;

QStringList ids(const QList<Channel> &channels);
// "id=number" per channel, "id=-" for one without a number.
QStringList numbered(const QList<Channel> &channels);

// "channel title" per programme.
QStringList titles(const QList<EPGProgramme> &programmes);

// "sourceID" per item.
QStringList sourceIDs(const QList<VODItem> &items);

// The user message of an AppError, or the type's text for anything else; empty for nullptr.
QString messageOf(std::exception_ptr failure);

} // namespace ContractCaseSupport
