#pragma once

#include <QObject>
#include <QString>

class QLabel;

namespace velmora {

// What a status-bar panel shows. Most of its texts pass: a command's long hint while the
// pointer rests on it, a batch's progress, the preview's picture size; each replaces the one
// before. What a batch had to say when it ended (the files it could not handle, what an undo
// took back) is a message: it stands over the passing texts until dismissed, at the user's
// next change to the list or the selection, since the preview writes its size here 400 ms
// after every selection change and would wipe it before it is read. The passing text written
// meanwhile is kept and shows when the message goes; a hint shows while it lasts, and the
// message comes back after it. A child of the panel, so it lives exactly as long.
class StatusPanelText final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPanelText)

public:
    explicit StatusPanelText(QLabel *panel);

    // A passing text (empty: nothing).
    void setText(const QString &text);
    void clear() { setText(QString()); }
    // The long hint of the command under the pointer (empty when it leaves).
    void showHint(const QString &hint);

    // A message that stands until dismissMessage, in place of any that stood.
    void showMessage(const QString &message);
    // Adds to the message that stands (a batch's further notes), or starts one.
    void appendMessage(const QString &message);
    void dismissMessage();
    QString message() const { return m_message; }

private:
    void show();

    QLabel *m_panel;
    QString m_text;           // the latest passing text
    QString m_message;        // the standing message, empty when there is none
    bool m_hintShown = false; // m_text is a hint: shown over the message while it lasts
};

} // namespace velmora
