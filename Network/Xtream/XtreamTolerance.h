#pragma once

#include "Core/Runtime/JsonError.h"

#include <optional>
#include <type_traits>

// The detail answers about one movie or series absorb broken parts: a part that does not read
// is left absent instead of failing the answer.
class XtreamTolerance
{
public:
    // read() returns the part (or an optional of it); a JsonError it throws gives an absent part.
    template <class Read> static auto absentOnFailure(Read &&read)
    {
        using Result = std::decay_t<std::invoke_result_t<Read &>>;
        using Optional = std::conditional_t<IsOptional<Result>::value, Result, std::optional<Result>>;
        try {
            return Optional(read());
        } catch (const JsonError &) {
            return Optional();
        }
    }

private:
    template <class T> struct IsOptional : std::false_type
    {
    };
    template <class T> struct IsOptional<std::optional<T>> : std::true_type
    {
    };
};
