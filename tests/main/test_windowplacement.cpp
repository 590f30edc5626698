#include "main/windowplacement.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(FirstStartFrame, TwoThirdsOfTheAvailableAreaCentredAndNeverBelowTheDesignedSize) {
    const QSize designed(589, 443);
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        {{0, 0, 1280, 1024}, {213, 170, 853, 683}},      // two thirds, centred
        {{0, 0, 1920, 1040}, {320, 173, 1280, 693}},     // a panel at the bottom
        {{0, 30, 1920, 1050}, {320, 205, 1280, 700}},    // a panel at the top
        {{1920, 0, 2560, 1440}, {2346, 240, 1707, 960}}, // a second screen right of the first
        {{0, 0, 800, 600}, {105, 78, 589, 443}},         // two thirds would be below the design
        {{0, 0, 1024, 600}, {170, 78, 683, 443}},        // one side at the design, one above
        {{0, 0, 500, 400}, {0, 0, 500, 400}},            // a screen smaller than the design
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstStartFrame(c.available, designed), c.expected)
            << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x"
            << c.available.height();
}
