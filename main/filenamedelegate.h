#pragma once

#include "components/japaneserowdelegate.h"

#include <QString>

namespace velmora {

// The file list's delegate: its rows as JapaneseRowDelegate's, and a rename editor that starts
// with the name's stem selected, so that typing replaces the name and keeps its extension.
class FileNameDelegate final : public JapaneseRowDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileNameDelegate)

public:
    using JapaneseRowDelegate::JapaneseRowDelegate;

    // How many characters of `name` are its stem: those before the last dot; the whole name
    // when it has no dot or its only dot leads it (".hidden").
    static qsizetype stemLength(const QString &name);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

} // namespace velmora
