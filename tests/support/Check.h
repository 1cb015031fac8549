#pragma once

#include <QString>
#include <QtTest>

namespace kivotest {
// The error text of a failed call as a check reports it.
inline QString failureText(const QString& error)
{
    return error.isEmpty() ? QStringLiteral("it gave no error text") : error;
}
} // namespace kivotest

// QVERIFY for a call that says why it failed through an error text (an out-parameter): a
// failure reports the call and that text, not only "returned FALSE".
//   KIVO_VERIFY_OK(model::config::newConfig(dat, "Alpha", &error), error);
// The text is read after the call. Like QVERIFY, it returns from the test function.
#define KIVO_VERIFY_OK(call, error)                                                                \
    do {                                                                                           \
        const bool kivoCallOk = static_cast<bool>(call);                                           \
        if (!QTest::qVerify(kivoCallOk, #call, qPrintable(kivotest::failureText(error)), __FILE__, \
                            __LINE__))                                                             \
            return;                                                                                \
    } while (false)
