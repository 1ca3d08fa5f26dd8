#pragma once

#include <QCoreApplication>

#include <memory>

// An application object of the test's own, for test classes run without one (QTEST_APPLESS_MAIN)
// that end the application and make the next: what the program does at exit, many times over.
class OwnApplication
{
public:
    OwnApplication()
        : m_application(std::make_unique<QCoreApplication>(m_argc, m_argv))
    { }
    OwnApplication(const OwnApplication &) = delete;
    OwnApplication &operator=(const OwnApplication &) = delete;

private:
    char m_name[16] = "ondivo-test";
    int m_argc = 1;
    char *m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QCoreApplication> m_application;
};
