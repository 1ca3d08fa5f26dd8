#include "tests/support/runner/TestRegistration.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, TestRegistry::Runner> &registry()
{
    static std::map<std::string, TestRegistry::Runner> runners;
    return runners;
}

}

void TestRegistry::runLeftovers()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestRegistry::add(const char *className, Runner runner)
{
    return registry().emplace(className, runner).second;
}

// Usage: <executable> <TestClass> [Qt Test options]. Without a class it lists the classes.
int main(int argc, char *argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "--list") == 0) {
        for (const auto &entry : registry())
            std::printf("%s\n", entry.first.c_str());
        return argc < 2 ? 2 : 0;
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "no test class named %s in this executable\n", argv[1]);
        return 2;
    }
    // Qt Test sees its usual command line: the program name, then its own options.
    argv[1] = argv[0];
    return found->second(argc - 1, argv + 1);
}
