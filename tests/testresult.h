#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

namespace testsupport {

// What a helper of a test found: nothing wrong, or the first check that
// failed with its place. A QVERIFY inside a helper would only leave the
// helper, so the helper returns this and the test checks it:
// KALMERO_VERIFY(helper(...)).
class [[nodiscard]] Result
{
public:
    Result() = default;
    // What a failed KALMERO_REQUIRE leaves with: a failed helper's own
    // result, so that its first reason reaches the test, or the condition.
    static Result failure(const Result &result, const char *, const QString &, const char *, int) { return result; }
    template <typename Condition>
    static Result failure(const Condition &, const char *check, const QString &detail, const char *file, int line)
    {
        return failed(check, detail, file, line);
    }

    explicit operator bool() const { return m_reason.isEmpty(); }
    const char *reason() const { return m_reason.constData(); }

private:
    static Result failed(const char *check, const QString &detail, const char *file, int line)
    {
        Result r;
        r.m_reason = QByteArray(check) + " (" + file + ':' + QByteArray::number(line) + ')';
        if (!detail.isEmpty())
            r.m_reason += ": " + detail.toUtf8();
        return r;
    }

    QByteArray m_reason;
};

} // namespace testsupport

// In a helper that returns a testsupport::Result: leaves it when the
// condition (a value that tests true, or another helper's Result) does not
// hold, with the condition and its place or the other helper's reason.
#define KALMERO_REQUIRE(condition) KALMERO_REQUIRE2(condition, QString())
// The same with a text that says more, as QVERIFY2 does.
#define KALMERO_REQUIRE2(condition, detail)                                                                            \
    do {                                                                                                               \
        if (const auto &held = (condition); !held)                                                                     \
            return testsupport::Result::failure(held, #condition, (detail), __FILE__, __LINE__);                       \
    } while (false)

// Checks in the test what a helper returned as a testsupport::Result, with
// the call and the helper's reason in the message.
#define KALMERO_VERIFY(helperCall)                                                                                     \
    do {                                                                                                               \
        const testsupport::Result helperResult = (helperCall);                                                         \
        QVERIFY2(helperResult, (QByteArray(#helperCall ": ") + helperResult.reason()).constData());                    \
    } while (false)
