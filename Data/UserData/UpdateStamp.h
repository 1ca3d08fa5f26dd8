#pragma once

#include "Core/Runtime/Instant.h"

#include <initializer_list>
#include <optional>

// The stamp of a change that must win over every earlier one: the given date, or one millisecond
// after the latest earlier stamp when that is later. Another device's clock may run ahead of this
// one; a stamp made here still comes after everything it replaces.
Instant nextUpdateStamp(Instant given, std::initializer_list<std::optional<Instant>> earlier);
