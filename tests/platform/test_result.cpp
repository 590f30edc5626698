#include "platform/result.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

Result<int> half(int n) {
    if (n % 2 != 0)
        return Failure(QStringLiteral("%1 is odd").arg(n));
    return n / 2;
}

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
    const Result<int> moved = r.failure();
    EXPECT_EQ(moved.error(), QStringLiteral("odd"));
}

TEST(ResultTest, MovesAValueOut) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
    ASSERT_TRUE(r);
    std::unique_ptr<int> p = std::move(r).value();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 5);

    Result<QStringList> list = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(list->size(), 2);
    list->append(QStringLiteral("c"));
    EXPECT_EQ(std::move(list).valueOr({}).size(), 3);
}

TEST(ResultDeathTest, AskingAFailureForItsValueStopsWithItsText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)*half(7), "7 is odd");
    EXPECT_DEATH((void)quarterText(9)->size(), "9 is odd");
}

} // namespace
} // namespace velmora
