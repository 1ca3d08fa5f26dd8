#include "tests/support/FakeXtreamAuthenticator.h"

QCoro::Task<XtreamAccountInfo> FakeXtreamAuthenticator::authenticate()
{
    ++calls;
    if (failure)
        std::rethrow_exception(failure);
    co_return accountInfo;
}
