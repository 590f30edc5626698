#pragma once

#include <QStringList>

class QWidget;

namespace velmora {

// The News Extractor support window's report of a join or a load (TFormReport, a window of
// this tool's own with the lines of the report); window tests record the lines instead. The
// user's questions and notices go through UserPrompt.
class NewsExtractorReports {
public:
    virtual ~NewsExtractorReports() = default;
    virtual void showReport(QWidget *parent, const QStringList &lines) = 0;
};

// TFormReport, shown modally.
class ReportWindows final : public NewsExtractorReports {
public:
    void showReport(QWidget *parent, const QStringList &lines) override;
};

} // namespace velmora
