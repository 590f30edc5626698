/*
 * Shows the report lines of a join or load in a modal TFormReport window over the given parent.
 */
#include "tools/newsextractor/newsextractorwindowasker.h"

#include "tools/newsextractor/formreport.h"

namespace velmora {

void ReportWindows::showReport(QWidget *parent, const QStringList &lines) {
    TFormReport report(parent, lines);
    report.exec();
}

} // namespace velmora
