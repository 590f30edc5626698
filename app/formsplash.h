#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace velmora {

// The start-up splash: shows the version until the main window is ready; a click on the
// picture holds it open until the next click.
class TFormSplash final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSplash)

public:
    explicit TFormSplash(const QString &versionText);
    ~TFormSplash() override;

    bool MainReady = false;
    bool Held = false;
    QLabel *Image1;
    QTimer *Timer1;

    void Timer1Timer();
    void Image1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Closes itself when deleted; null when no splash is open.
extern TFormSplash *FormSplash;

} // namespace velmora
