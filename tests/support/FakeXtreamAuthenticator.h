#pragma once

#include "Core/Contracts/XtreamAuthenticating.h"

#include <exception>

// A portal sign-in as the test sets it.
class FakeXtreamAuthenticator : public XtreamAuthenticating
{
public:
    XtreamAccountInfo accountInfo;
    // When set, the sign-in fails with it.
    std::exception_ptr failure;
    mutable int calls = 0;

    QCoro::Task<XtreamAccountInfo> authenticate() const override;
};
