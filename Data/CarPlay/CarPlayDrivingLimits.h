#pragma once

#include <QString>

// How much a list on a car display may show while driving.
namespace CarPlayDrivingLimits {

// The most rows a list may show.
inline constexpr int maximumItems = 12;

// The count limited to 1 … maximumItems.
int clampedItemCount(int count);

// The text without surrounding white space and line breaks, cut to at most maximumLength
// user-perceived characters (at least 1), the last of them "…" when it was cut.
QString truncated(const QString &text, int maximumLength);

} // namespace CarPlayDrivingLimits
