#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A source answered, but with nothing in it: a guide without a programme, a channel list without
// a channel, a library list without an item. Such an answer is a provider's hiccup far more often
// than the truth, so it never replaces what is stored. It has no message of its own: every screen
// shows the failure text of the list it was loading.
class EmptyAnswerError : public AppError
{
public:
    enum class Case {
        noProgrammes,
        noChannels,
        noItems,
    };

    explicit EmptyAnswerError(Case errorCase)
        : m_case(errorCase)
    { }

    Case errorCase() const { return m_case; }

    QString debugDescription() const override;

    friend bool operator==(const EmptyAnswerError &a, const EmptyAnswerError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};
