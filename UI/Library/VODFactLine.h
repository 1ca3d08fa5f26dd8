#pragma once

#include "Core/Records/VODItem.h"

#include <QString>

// The facts under a poster: the year and "★ " with the rating to one decimal, joined by " · ";
// what the item lacks is left out.
QString vodFactLine(const VODItem &item);
