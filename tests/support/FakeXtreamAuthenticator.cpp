/*
 * Counts each sign-in before failing or returning the preset account.
 */
#include "tests/support/FakeXtreamAuthenticator.h"

QCoro::Task<XtreamAccountInfo> FakeXtreamAuthenticator::authenticate() const
{
    ++calls;
    if (failure)
        std::rethrow_exception(failure);
    co_return accountInfo;
}
