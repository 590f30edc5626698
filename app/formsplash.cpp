#include "app/formsplash.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace velmora {

TFormSplash *FormSplash = nullptr;

namespace {

// The 256 x 80 splash picture, with the version text drawn onto it.
QPixmap splashPicture(const QString &versionText) {
    QPixmap pixmap(256, 80);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 256, 80);
    sky.setColorAt(0, QColor(30, 50, 110));
    sky.setColorAt(1, QColor(90, 40, 120));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QColor(255, 255, 255, 60));
    for (int i = 0; i < 6; ++i)
        p.drawRect(150 + i * 14, 10 + i * 6, 40, 30);
    QFont title(QStringLiteral("serif"));
    title.setPixelSize(26);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(QColor(255, 230, 150));
    p.drawText(8, 28, QStringLiteral("Velmora"));
    if (!versionText.isEmpty()) {
        QFont font = p.font();
        font.setPointSize(11);
        font.setBold(false);
        font.setItalic(false);
        font.setFamily(QStringLiteral("sans-serif"));
        p.setFont(font);
        p.setPen(Qt::white);
        p.setBackgroundMode(Qt::TransparentMode);
        const int y = 39;
        p.drawText(QRect(5, y, 251, 80 - y), Qt::AlignLeft | Qt::AlignTop, versionText);
    }
    return pixmap;
}

} // namespace

TFormSplash::TFormSplash(const QString &versionText)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(258, 81);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(1, 1, 257, 79);
    Image1->setPixmap(splashPicture(versionText));
    Image1->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormSplash::Timer1Timer);
    Timer1->start();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormSplash = this;
    show();
    repaint();
}

TFormSplash::~TFormSplash() {
    // However it goes (its timer, a close, the end of the program), no pointer to it stays.
    if (FormSplash == this)
        FormSplash = nullptr;
}

void TFormSplash::Timer1Timer() {
    if (MainReady && !Held) {
        Timer1->stop();
        if (FormSplash == this)
            FormSplash = nullptr;
        deleteLater();
    }
}

void TFormSplash::Image1Click() {
    Held = !Held;
}

bool TFormSplash::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        Image1Click();
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
