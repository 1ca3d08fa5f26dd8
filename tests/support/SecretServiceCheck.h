#pragma once

#include <QString>
#include <QtTest>

#include <optional>

// Keychain tests need a Secret Service. scripts/test runs them in a private session with a
// throwaway keyring; a plain ctest run may have none. Every keychain test then says the same
// thing: it skips, except under CI=true, where a missing service is a broken set-up and fails.
namespace SecretServiceCheck {

// Why no Secret Service answers, or nothing when one does.
std::optional<QString> missing();
// Whether a missing service fails the test rather than skipping it.
bool required();

} // namespace SecretServiceCheck

// For a test function or initTestCase: skips or fails it when no Secret Service answers.
#define ONDIVO_REQUIRE_SECRET_SERVICE()                                                                                \
    do {                                                                                                               \
        if (const std::optional<QString> ondivoMissing = SecretServiceCheck::missing()) {                              \
            if (SecretServiceCheck::required())                                                                        \
                QFAIL(qPrintable(*ondivoMissing));                                                                     \
            QSKIP(qPrintable(*ondivoMissing));                                                                         \
        }                                                                                                              \
    } while (false)
