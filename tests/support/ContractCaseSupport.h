#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Instant.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <optional>

// Small builders shared by the contract cases.
namespace ContractCaseSupport {

inline const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
inline const QUuid kOtherProfile = QUuid::fromString(QStringLiteral("0a4e6c2d-8f31-4b6e-a1c7-5d9e2f4b7a02"));

Channel channel(const QString &id, const QString &group, std::optional<qint64> sourceNumber = std::nullopt,
    std::optional<QString> epgChannelID = std::nullopt, const QString &name = QString());

QStringList ids(const QList<Channel> &channels);
// "id=number" per channel, "id=-" for one without a number.
QStringList numbered(const QList<Channel> &channels);

// Hours and minutes on one fixed day, so that cases read like a programme listing.
Instant at(int hour, int minute = 0);
EPGProgramme programme(const QString &channelID, Instant start, Instant stop, const QString &title = QString());
// "channel title" per programme.
QStringList titles(const QList<EPGProgramme> &programmes);

VODItem vodItem(VODKind kind, qint64 sourceID, const QString &group, std::optional<Instant> addedAt = std::nullopt,
    const QString &name = QString());
// "sourceID" per item.
QStringList sourceIDs(const QList<VODItem> &items);

// The user message of an AppError, or the type's text for anything else; empty for nullptr.
QString messageOf(std::exception_ptr failure);

} // namespace ContractCaseSupport
