#pragma once

#include "tools/newsextractor/newsextractorasker.h"

#include <QStringList>

class QWidget;

namespace velmora {

// The News Extractor support window's questions, notices and its report window. The program
// shows message boxes and TFormReport; window tests answer from a script.
class NewsExtractorWindowAsker : public NewsExtractorAsker {
public:
    virtual void showReport(QWidget *parent, const QStringList &lines) = 0;
};

// Message boxes ("確認" for questions, the application's title for notices) and TFormReport.
class MessageBoxNewsExtractorAsker final : public NewsExtractorWindowAsker {
public:
    explicit MessageBoxNewsExtractorAsker(QWidget *parent) : m_parent(parent) {}
    bool askYesNo(const QString &question) override;
    void notify(const QString &message) override;
    void showReport(QWidget *parent, const QStringList &lines) override;

private:
    QWidget *m_parent;
};

} // namespace velmora
