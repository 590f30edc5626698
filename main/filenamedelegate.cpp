#include "main/filenamedelegate.h"

#include <QEvent>
#include <QLineEdit>

namespace velmora {

qsizetype FileNameDelegate::stemLength(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : name.size();
}

bool FileNameDelegate::eventFilter(QObject *object, QEvent *event) {
    // The view selects the whole text of a new editor after filling it and before showing it;
    // the stem is chosen when the editor first shows. (A row scrolled away and back shows its
    // editor again: what the user selected since stays.)
    static const char kStemChosen[] = "velmoraStemChosen";
    if (event->type() == QEvent::Show) {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (editor && !editor->property(kStemChosen).toBool()) {
            editor->setProperty(kStemChosen, true);
            editor->setSelection(0, int(stemLength(editor->text())));
        }
    }
    return JapaneseRowDelegate::eventFilter(object, event);
}

} // namespace velmora
