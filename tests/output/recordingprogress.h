#pragma once

#include "core/progress.h"

#include <QList>

namespace velmora::test {

// Remembers what a batch reported, in order.
class RecordingProgress final : public ProgressSink {
public:
    void begin(int maximum) override { maximums.append(maximum); }
    void setPosition(int position) override { positions.append(position); }
    void end() override { ++ends; }
    QList<int> maximums;
    QList<int> positions;
    int ends = 0;
};

} // namespace velmora::test
