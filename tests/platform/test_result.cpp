/*
 * Exercises Result<T> and Failure, where a Result holds either a value or a Failure carrying text
 * and an optional integer code, and only Failure marks the error side. The helpers half,
 * quarterText and checkEven build results that the tests inspect through ok(), bool conversion,
 * value access, valueOr and error(). quarterText hands a failure on through failure() into a
 * Result of another value type. The parameterised suite checks that the code survives that
 * hand-off. Death tests confirm that reading the value of a failed Result stops the process with
 * its text.
 */
#include "platform/result.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace velmora {
namespace {

// Fails with the number in the text for odd n, so half(7) fails with "7 is odd" while half(8)
// gives 4.
Result<int> half(int n) {
    if (n % 2 != 0)
        return Failure(QStringLiteral("%1 is odd").arg(n));
    return n / 2;
}

// Halves twice and returns the first failure unchanged, with failure() converting it to
// Result<QString>: 12 gives 6 then "3", 6 fails on the second step with "3 is odd", and 5 fails on
// the first step.
Result<QString> quarterText(int n) {
    const Result<int> h = half(n);
    if (!h)
        return h.failure();
    const Result<int> q = half(*h);
    if (!q)
        return q.failure();
    return QString::number(*q);
}

Result<void> checkEven(int n) {
    if (n % 2 != 0)
        return Failure(QStringLiteral("odd"));
    // An empty brace return yields an ok Result<void>.
    return {};
}

TEST(ResultTest, HoldsTheValueWhenOk) {
    const Result<int> r = half(8);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(static_cast<bool>(r));
    EXPECT_EQ(r.value(), 4);
    EXPECT_EQ(*r, 4);
    EXPECT_TRUE(r.error().isEmpty());
}

TEST(ResultTest, HoldsTheTextWhenFailed) {
    const Result<int> r = half(7);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(static_cast<bool>(r));
    EXPECT_EQ(r.error(), QStringLiteral("7 is odd"));
    EXPECT_EQ(r.valueOr(-1), -1);
}

TEST(ResultTest, FailureWithAnEmptyTextIsStillAFailure) {
    // Whether a Result is ok depends on holding a Failure, not on the failure text being
    // non-empty.
    const Result<int> r = Failure(QString());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().isEmpty());

    const Result<void> v = Failure(QString());
    EXPECT_FALSE(v.ok());
}

TEST(ResultTest, AStringValueIsNotTakenForAnError) {
    // Both halves of Result<QString> are strings: only Failure makes the error one.
    const Result<QString> ok = QStringLiteral("text");
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(*ok, QStringLiteral("text"));
    EXPECT_TRUE(ok.error().isEmpty());

    const Result<QString> empty = QString();
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(ResultTest, HandsAFailureOnAcrossValueTypes) {
    EXPECT_EQ(*quarterText(12), QStringLiteral("3"));
    EXPECT_EQ(quarterText(6).error(), QStringLiteral("3 is odd"));
    EXPECT_EQ(quarterText(5).error(), QStringLiteral("5 is odd"));
}

TEST(ResultTest, VoidResultIsOkByDefault) {
    EXPECT_TRUE(checkEven(2).ok());
    EXPECT_TRUE(checkEven(2).error().isEmpty());
    const Result<void> r = checkEven(3);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error(), QStringLiteral("odd"));
    // failure() carries the text from a Result<void> into a Result<int>.
    const Result<int> moved = r.failure();
    EXPECT_EQ(moved.error(), QStringLiteral("odd"));
}

TEST(ResultTest, MovesAValueOut) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
    ASSERT_TRUE(r);
    // The rvalue value() lets the move-only pointer leave the Result.
    std::unique_ptr<int> p = std::move(r).value();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 5);

    Result<QStringList> list = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(list->size(), 2);
    list->append(QStringLiteral("c"));
    // valueOr on an rvalue returns the held list, so the appended "c" makes three items rather
    // than the empty fallback.
    EXPECT_EQ(std::move(list).valueOr({}).size(), 3);
}

struct CodeCase {
    const char *name;
    Failure failure;
    int code;
    bool notRegularFile;
};

class FailureCodeTest : public ::testing::TestWithParam<CodeCase> {};

// The code rides with the text through both kinds of Result and back out of failure().
TEST_P(FailureCodeTest, TravelsWithTheText) {
    const CodeCase &c = GetParam();
    EXPECT_EQ(c.failure.code(), c.code);
    EXPECT_EQ(c.failure.is(FailureCode::NotRegularFile), c.notRegularFile);
    // is(FailureCode::None) holds just when the code is 0, as for a text-only Failure.
    EXPECT_EQ(c.failure.is(FailureCode::None), c.code == 0);

    const Result<void> v = c.failure;
    EXPECT_FALSE(v.ok());
    EXPECT_EQ(v.errorCode(), c.code);
    EXPECT_EQ(v.error(), c.failure.message());
    const Result<QString> s = v.failure();
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.errorCode(), c.code);
    EXPECT_EQ(s.failure().code(), c.code);
    EXPECT_EQ(s.failure().message(), c.failure.message());
}

// errno cases keep their errno even with an empty text, and FailureCode::NotRegularFile is
// expected to report 0x10000, which is nonzero, so is(None) is false for it.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailureCodeTest,
    ::testing::Values(CodeCase{"text_only", Failure(QStringLiteral("odd")), 0, false},
                      CodeCase{"errno", Failure(EXDEV, QStringLiteral("Invalid cross-device link")),
                               EXDEV, false},
                      CodeCase{"errno_empty_text", Failure(ENOENT, QString()), ENOENT, false},
                      CodeCase{"own_code",
                               Failure(FailureCode::NotRegularFile, QStringLiteral("not a file")),
                               0x10000, true}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(ResultTest, OkHasNoCode) {
    // Both a default Result<void> and a value-holding Result<int> report code 0.
    EXPECT_EQ(Result<void>().errorCode(), 0);
    EXPECT_EQ(Result<int>(3).errorCode(), 0);
}

TEST(ResultDeathTest, AskingAFailureForItsValueStopsWithItsText) {
    // The threadsafe style runs the death statement in a freshly started copy of the test binary
    // instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Dereferencing a failed Result, whether with * or ->, must end the process with a message
    // containing the failure text.
    EXPECT_DEATH((void)*half(7), "7 is odd");
    EXPECT_DEATH((void)quarterText(9)->size(), "9 is odd");
}

} // namespace
} // namespace velmora
