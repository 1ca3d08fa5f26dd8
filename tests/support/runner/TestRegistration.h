#pragma once

// Every test file of a layer is compiled into one executable, so a test file's QTEST_MAIN must not
// define main(): this header (force-included before each test file) turns Qt's main wrapper into
// a registration of the test class, and TestMain.cpp runs the class named on the command line.
// Test files keep Qt's standard macros.

#include <QtTest>

namespace TestRegistry {
using Runner = int (*)(int argc, char *argv[]);
bool add(const char *className, Runner runner);
// What the tests left posted to the event loop runs before the application goes: a cancelled
// sleep, or a stream's end, goes on through a posted call, and a coroutine that never gets it
// stays suspended with its frame for good. Objects left to deleteLater() go too.
void runLeftovers();
}

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    static int ondivoRunTest_##TestObject(int argc, char *argv[])                                                      \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        int result = 0;                                                                                                \
        {                                                                                                              \
            TestObject tc;                                                                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            result = QTest::qExec(&tc, argc, argv);                                                                    \
        }                                                                                                              \
        TestRegistry::runLeftovers();                                                                                  \
        return result;                                                                                                 \
    }                                                                                                                  \
    [[maybe_unused]] static const bool ondivoTestRegistered_##TestObject                                               \
        = TestRegistry::add(#TestObject, &ondivoRunTest_##TestObject);
