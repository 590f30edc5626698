#pragma once

#include <QString>

namespace velmora {

// What the News Extractor support needs from the user: yes/no questions (caption "確認") and
// plain notices. The window answers with message boxes; tests answer from a script.
class NewsExtractorAsker {
public:
    virtual ~NewsExtractorAsker() = default;
    virtual bool askYesNo(const QString &question) = 0;
    virtual void notify(const QString &message) = 0;
};

} // namespace velmora
