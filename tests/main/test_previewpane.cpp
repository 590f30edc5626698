#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/previewpane.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/forwardingserver.h"
#include "tests/support/modalanswer.h"
#include "tests/support/namedchild.h"
#include "tests/support/picturebombs.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

using namespace velmora;

namespace {

// Stands between the program and the real component and counts the loads of each file, and
// how many are inside the component right now.
class CountingServer final : public test::ForwardingServer {
public:
    using ForwardingServer::ForwardingServer;
    haldex::HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width,
                              std::int32_t fit, std::uint8_t **image) override {
        {
            std::lock_guard lock(m_mutex);
            ++m_loads[path];
            ++m_inside;
        }
        const haldex::HRESULT hr = m_inner->LoadImage(path, height, width, fit, image);
        std::lock_guard lock(m_mutex);
        --m_inside;
        return hr;
    }

    int loads(const QString &path) {
        std::lock_guard lock(m_mutex);
        return m_loads[encodeFileName(path).toStdString()];
    }
    int inside() {
        std::lock_guard lock(m_mutex);
        return m_inside;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_loads;
    int m_inside = 0;
};

const QColor kTopLeft(220, 30, 30);
const QColor kTopRight(30, 200, 30);
const QColor kBottomLeft(30, 30, 220);
const QColor kBottomRight(230, 220, 20);

// Colours differ clearly; a compressed picture's colours are near, not equal.
bool near(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 &&
           qAbs(a.blue() - b.blue()) < 40;
}

struct PreviewFixture : test::MainWindowFixtureOf<> {
    CountingServer counting{server.get()};

    haldex::IHaldexServer *component() override { return &counting; }
    void SetUp() override {
        test::MainWindowFixtureOf<>::SetUp();
        form->resize(1400, 1000);
        form->show();
    }
    void TearDown() override {
        form.reset(); // before the counting server goes
        test::MainWindowFixtureOf<>::TearDown();
    }

    TPreviewPane *pane() const { return ui().child<TPreviewPane>("ScrollBox1"); }
    QLabel *image1() const { return ui().child<QLabel>("Image1"); }

    // A picture whose four quarters have their own colours, so each corner tells whether
    // it is on screen.
    QString quarters(const QString &name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, w / 2, h / 2, kTopLeft);
        p.fillRect(w / 2, 0, w - w / 2, h / 2, kTopRight);
        p.fillRect(0, h / 2, w / 2, h - h / 2, kBottomLeft);
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kBottomRight);
        p.end();
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString plain(const QString &name, int w, int h, const QColor &colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    void selectRow(int row) {
        ui().FileList()->setCurrentIndex(model()->index(row, 0)); // selects and focuses
    }
    // Fires the debounce timer on the row and waits until the preview shows the text.
    void showRow(int row, const QString &status) {
        selectRow(row);
        letPreviewRest();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui().statusPanel(1)->text() == status; }, 20000))
            << ui().statusPanel(1)->text().toStdString();
    }
    void setPaneSize(int w, int h) {
        pane()->setFixedSize(w, h);
        QTest::qWait(0);
    }
    // The pane as it is on screen, and its colour around a point given as a share of the
    // picture's rectangle within the pane.
    QColor colourAt(const QImage &shot, double x, double y) const {
        const QRect r(image1()->mapTo(pane(), QPoint(0, 0)), image1()->size());
        return shot.pixelColor(r.left() + int(x * (r.width() - 1)),
                               r.top() + int(y * (r.height() - 1)));
    }
    // Fills the pane in one direction too, unless it is smaller than the pane.
    void expectWholePicture(const char *when, bool filling = true) {
        const QImage shot = pane()->grab().toImage();
        EXPECT_TRUE(near(colourAt(shot, 0.02, 0.02), kTopLeft)) << when;
        EXPECT_TRUE(near(colourAt(shot, 0.98, 0.02), kTopRight)) << when;
        EXPECT_TRUE(near(colourAt(shot, 0.02, 0.98), kBottomLeft)) << when;
        EXPECT_TRUE(near(colourAt(shot, 0.98, 0.98), kBottomRight)) << when;
        const QSize box = pane()->viewport()->size();
        if (filling) {
            EXPECT_TRUE(image1()->width() >= box.width() - 1 ||
                        image1()->height() >= box.height() - 1)
                << when << " " << image1()->width() << "x" << image1()->height();
        }
        EXPECT_LE(image1()->width(), box.width()) << when;
        EXPECT_LE(image1()->height(), box.height()) << when;
    }
};

} // namespace

// A camera-sized picture in a 600 x 400 pane is drawn whole, its corners in the pane's
// corners, and follows the pane when it shrinks; the status keeps the picture's own size.
TEST_F(PreviewFixture, FitDrawsALargePictureWholeAndFollowsThePane) {
    form->fileList().AddFiles({quarters(QStringLiteral("camera.jpg"), 6000, 4000)});
    setPaneSize(600, 400);
    pane()->setFit(true);
    showRow(0, QStringLiteral("H:4000 W:6000"));
    expectWholePicture("600x400");
    EXPECT_FALSE(pane()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(pane()->verticalScrollBar()->isVisible());

    setPaneSize(300, 300);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return image1()->width() == pane()->viewport()->width(); }, 20000));
    expectWholePicture("300x300");
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:4000 W:6000"));

    // Off again: the picture at its own size, its centre in view.
    pane()->setFit(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return image1()->pixmap().width() == 6000; }, 20000));
    EXPECT_EQ(image1()->width(), 6000);
    const QImage shot = pane()->viewport()->grab().toImage();
    const QPoint middle(shot.width() / 2, shot.height() / 2);
    EXPECT_TRUE(near(shot.pixelColor(middle - QPoint(20, 20)), kTopLeft));
    EXPECT_TRUE(near(shot.pixelColor(middle + QPoint(20, 20)), kBottomRight));
}

TEST_F(PreviewFixture, FitNeverEnlargesASmallPicture) {
    form->fileList().AddFiles({quarters(QStringLiteral("small.png"), 100, 50)});
    setPaneSize(600, 400);
    pane()->setFit(true);
    showRow(0, QStringLiteral("H:50 W:100"));
    EXPECT_EQ(image1()->pixmap().size(), QSize(100, 50));
    expectWholePicture("small", false);
}

// Reduced with a smoothing filter: one-pixel stripes halved become an even grey, not black or
// white lines (the scaled JPEG decoding and the scaling after decoding alike).
TEST_F(PreviewFixture, FitReducesWithSmoothing) {
    for (const char *name : {"stripes.png", "stripes.jpg"}) {
        QImage image(1200, 800, QImage::Format_RGB32);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                image.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(image.save(path, nullptr, 100));
        form->fileList().AddFiles({path});
    }
    pane()->setFit(true);
    setPaneSize(600 + 2 * pane()->frameWidth(), 400 + 2 * pane()->frameWidth());
    for (int row = 0; row < 2; ++row) {
        showRow(row, QStringLiteral("H:800 W:1200"));
        const QImage shown = image1()->pixmap().toImage();
        ASSERT_EQ(shown.width(), 600) << row;
        for (int x = 100; x < 110; ++x) {
            const int grey = qGray(shown.pixel(x, 200));
            EXPECT_GT(grey, 80) << row << " x=" << x;
            EXPECT_LT(grey, 175) << row << " x=" << x;
        }
        ui().FileList()->clearSelection();
        ui().statusPanel(1)->clear();
    }
}

// While a row is shown its neighbours are decoded ahead; the timer then shows the next row at
// once, without loading it again.
TEST_F(PreviewFixture, TheRowsNextToTheShownOneAreDecodedAhead) {
    const QString a = plain(QStringLiteral("a.png"), 30, 20, Qt::red);
    const QString b = plain(QStringLiteral("b.png"), 40, 20, Qt::green);
    const QString c = plain(QStringLiteral("c.png"), 50, 20, Qt::blue);
    const QString d = plain(QStringLiteral("d.png"), 60, 20, Qt::gray);
    form->fileList().AddFiles({a, b, c, d});
    pane()->setPrefetchAhead(1); // one row each way
    showRow(1, QStringLiteral("H:20 W:40"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane()->isPrefetched(c) && pane()->isPrefetched(a); }, 20000));
    EXPECT_EQ(counting.loads(c), 1);
    EXPECT_EQ(counting.loads(d), 0); // two rows away
    const int loads = pane()->previewLoadsStarted();

    selectRow(2);
    // Shown at the selection itself, before any time passes or another event is handled.
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:20 W:50"));
    letPreviewRest();
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:20 W:50"));
    EXPECT_EQ(image1()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(pane()->previewLoadsStarted(), loads);
    EXPECT_EQ(counting.loads(c), 1);
    // Going on by one row: the row before (b) is the picture that was shown, not loaded again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane()->isPrefetched(d); }, 20000));
    EXPECT_TRUE(pane()->isPrefetched(b));
    EXPECT_EQ(counting.loads(b), 1);
    EXPECT_FALSE(pane()->isPrefetched(a)); // no longer next to the row shown
}

// A file rewritten after it was decoded ahead shows what it holds now.
TEST_F(PreviewFixture, AFileChangedAfterItWasDecodedAheadShowsItsNewContent) {
    const QString a = plain(QStringLiteral("a.png"), 30, 20, Qt::red);
    const QString b = plain(QStringLiteral("b.png"), 30, 20, Qt::green);
    form->fileList().AddFiles({a, b});
    showRow(0, QStringLiteral("H:20 W:30"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane()->isPrefetched(b); }, 20000));
    // The same name and size, new colours; its time moved on as an editor's save moves it.
    const PictureFileKey old = pictureFileKey(b);
    plain(QStringLiteral("b.png"), 30, 20, Qt::magenta);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(old.mtimeNs / 1000000000 + 10), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, encodeFileName(b).constData(), times, 0), 0);

    selectRow(1);
    letPreviewRest();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !image1()->pixmap().isNull() &&
                   image1()->pixmap().toImage().pixelColor(5, 5) == QColor(Qt::magenta);
        },
        20000));
    EXPECT_EQ(counting.loads(b), 2);
}

// Closing the window while pictures are decoded ahead waits for them: none is left inside the
// component, which may be released right after.
TEST_F(PreviewFixture, ClosingWhileDecodingAheadLeavesNoLoadRunning) {
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << quarters(QStringLiteral("p%1.jpg").arg(i), 2000, 1500);
    form->fileList().AddFiles(paths);
    showRow(1, QStringLiteral("H:1500 W:2000"));
    form.reset();
    EXPECT_EQ(counting.inside(), 0);
}

// "ウィンドウに合わせて表示" in the 表示 menu: off at first, fits the preview when chosen, and
// is stored at once as "PreviewFit", so the next window starts fitted.
TEST_F(PreviewFixture, TheViewMenuEntryFitsThePreviewAndIsStored) {
    QAction *fit = ui().action("AcPreviewFit");
    EXPECT_EQ(fit->text(), QString::fromUtf8("ウィンドウに合わせて表示(&W)"));
    EXPECT_TRUE(ui().menu("MnView")->actions().contains(fit));
    EXPECT_TRUE(fit->isCheckable());
    EXPECT_FALSE(fit->isChecked());
    EXPECT_FALSE(pane()->fit());

    form->fileList().AddFiles({quarters(QStringLiteral("camera.jpg"), 3000, 2000)});
    setPaneSize(600, 400);
    showRow(0, QStringLiteral("H:2000 W:3000"));
    EXPECT_EQ(image1()->width(), 3000);
    fit->trigger();
    EXPECT_TRUE(pane()->fit());
    EXPECT_TRUE(form->settings().PreviewFit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return image1()->width() < 600; }, 20000));
    expectWholePicture("from the menu");
    {
        Registry store;
        ASSERT_TRUE(store.keyExists(kProductKey));
        EXPECT_EQ(*store.read<int>(kProductKey, QStringLiteral("PreviewFit")), 1);
    }

    form.reset();
    form = std::make_unique<TFormMain>(*environment);
    EXPECT_TRUE(ui().action("AcPreviewFit")->isChecked());
    EXPECT_TRUE(pane()->fit());
    ui().action("AcPreviewFit")->trigger();
    EXPECT_FALSE(pane()->fit());
    EXPECT_FALSE(form->settings().PreviewFit);
}

// The option dialog's check box is the same switch: OK there moves the menu's check mark.
TEST_F(PreviewFixture, TheOptionDialogsCheckBoxMovesTheMenuEntry) {
    test::answerNextModal([](QWidget *dialog) {
        test::namedChild<QCheckBox>(dialog, "ChkPreviewFit")->setChecked(true);
        test::namedChild<QPushButton>(dialog, "BtnOK")->click();
    });
    ui().action("AcOption")->trigger();
    EXPECT_TRUE(ui().action("AcPreviewFit")->isChecked());
    EXPECT_TRUE(pane()->fit());
}

// ---- damaged pictures ----

namespace {

struct DamageCase {
    const char *name;
    bool cut; // the JPEG file cut in half, as a failing card leaves it
    bool fit;
};

struct DamagedPreviewFixture : test::MainWindowFixtureOf<::testing::TestWithParam<DamageCase>> {};

} // namespace

// The preview of a file cut short shows what could be read, its missing part filled in; the
// status bar says that the picture is damaged, so the filled part is not taken for the picture.
// A whole file shows its size alone.
TEST_P(DamagedPreviewFixture, TheStatusBarSaysWhenThePictureIsDamaged) {
    const DamageCase &c = GetParam();
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 13) % 256, (y * 29) % 256, ((x + y) * 7) % 256));
    const QString file = dir.path() + QStringLiteral("/card.jpg");
    ASSERT_TRUE(image.save(file, "JPEG", 90));
    if (c.cut) {
        const QByteArray bytes = test::readFile(file);
        test::writeFile(file, bytes.left(bytes.size() / 2));
    }
    form->resize(800, 600);
    form->show();
    form->fileList().AddFiles({file});
    if (c.fit)
        ui().action("AcPreviewFit")->trigger();
    ASSERT_EQ(form->findChild<TPreviewPane *>(QStringLiteral("ScrollBox1"))->fit(), c.fit);
    ui().FileList()->setCurrentIndex(model()->index(0, 0));
    letPreviewRest();
    const QString size = QStringLiteral("H:400 W:600");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ui().statusPanel(1)->text().startsWith(size); }, 20000))
        << ui().statusPanel(1)->text().toStdString();
    const QString damaged = QString::fromUtf8("  画像が壊れています（読めた部分だけを表示）");
    EXPECT_EQ(ui().statusPanel(1)->text(), c.cut ? size + damaged : size);
    // Fitted, the picture is reduced into the pane (the component's reduced load); else whole.
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("Image1"))->width() < 600, c.fit);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPreviewFixture,
                         ::testing::Values(DamageCase{"whole", false, false},
                                           DamageCase{"wholeFitted", false, true},
                                           DamageCase{"cut", true, false},
                                           DamageCase{"cutFitted", true, true}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- pictures that cannot be had ----

namespace {

struct RefusedCase {
    const char *name;
    const char *file;
    QByteArray (*bytes)();
    const char *status; // after "ロードできません."
};

struct RefusedPreviewFixture : test::MainWindowFixtureOf<::testing::TestWithParam<RefusedCase>> {};

QByteArray notAPicture() {
    return QByteArray("this is no picture");
}

} // namespace

// A picture larger than the component decodes is not a damaged file: the status bar says that
// it is too large and the size its file declares, and no picture is shown.
TEST_P(RefusedPreviewFixture, TheStatusBarSaysWhyNothingIsShown) {
    const RefusedCase &c = GetParam();
    const QString file = test::writeFile(dir.path() + u'/' + QLatin1String(c.file), c.bytes());
    form->resize(800, 600);
    form->show();
    form->fileList().AddFiles({file});
    ui().FileList()->setCurrentIndex(model()->index(0, 0));
    letPreviewRest();
    const QString cannot = QString::fromUtf8("ロードできません.");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ui().statusPanel(1)->text().startsWith(cannot); }, 20000))
        << ui().statusPanel(1)->text().toStdString();
    EXPECT_EQ(ui().statusPanel(1)->text(), cannot + QString::fromUtf8(c.status));
    const auto *image1 = form->findChild<QLabel *>(QStringLiteral("Image1"));
    EXPECT_TRUE(image1->pixmap().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPreviewFixture,
    ::testing::Values(RefusedCase{"webpBomb", "bomb.webp",
                                  [] { return test::webpLosslessHeader(16383, 16383); },
                                  "  画像が大きすぎます (H:16383 W:16383)"},
                      RefusedCase{"heicGridBomb", "grid.heic",
                                  [] { return test::heifGrid(25455, 27762); },
                                  "  画像が大きすぎます (H:27762 W:25455)"},
                      RefusedCase{"notAPicture", "junk.jpg", notAPicture, ""}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

struct NullPictureFixture : test::MainWindowFixtureOf<> {};

// A load that reports a size but whose picture could not be had (memory ran out for it, or for
// its copy on the screen) is "cannot load", never a blank pane beside the picture's size.
TEST_F(NullPictureFixture, APictureWithoutPixelsCannotBeLoaded) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = dir.path() + QStringLiteral("/big.png");
    ASSERT_TRUE(image.save(file));
    form->resize(800, 600);
    form->show();
    form->fileList().AddFiles({file});
    ui().FileList()->setCurrentIndex(model()->index(0, 0));
    auto *pane = form->findChild<TPreviewPane *>(QStringLiteral("ScrollBox1"));
    pane->stopTimer();
    pane->ShowImage(file, true, image, 30, 40);
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:30 W:40"));
    pane->ShowImage(file, true, QImage(), 16000, 16000);
    EXPECT_EQ(ui().statusPanel(1)->text(), QString::fromUtf8("ロードできません."));
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
}

// ---- what the pane shows while a row's picture is not there ----

// A row whose picture was not decoded yet shows its name over an empty pane, never the picture
// or the size of the row before; the 400 ms of rest then load it.
TEST_F(PreviewFixture, AnUndecodedRowShowsItsNameUntilItsPictureIsLoaded) {
    const QString a = plain(QStringLiteral("a.png"), 30, 20, Qt::red);
    const QString b = plain(QStringLiteral("b.png"), 40, 20, Qt::green);
    const QString c = plain(QStringLiteral("c.png"), 50, 20, Qt::blue);
    form->fileList().AddFiles({a, b, c});
    pane()->setPrefetch(false);
    auto *name = ui().child<QLabel>("PreviewName");
    // A filled list starts at its first row: its name until its picture is loaded.
    EXPECT_EQ(pane()->shownPath(), a);
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("a.png"));
    showRow(0, QStringLiteral("H:20 W:30"));
    EXPECT_EQ(pane()->shownPath(), a);
    EXPECT_FALSE(name->isVisible());

    selectRow(2);
    EXPECT_EQ(pane()->shownPath(), c);
    EXPECT_TRUE(image1()->pixmap().isNull());
    EXPECT_TRUE(ui().statusPanel(1)->text().isEmpty());
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("c.png"));
    EXPECT_EQ(name->accessibleName(), QString::fromUtf8("読み込み中: c.png"));
    EXPECT_EQ(counting.loads(c), 0); // the timer guards the load
    environment->clock.advance(399);
    EXPECT_EQ(pane()->previewLoadsStarted(), 1);
    environment->clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !image1()->pixmap().isNull(); }, 20000));
    EXPECT_EQ(image1()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:20 W:50"));
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(pane()->shownPath(), c);

    // Nothing selected: nothing shown, at once.
    ui().FileList()->clearSelection();
    EXPECT_TRUE(pane()->shownPath().isEmpty());
    EXPECT_TRUE(image1()->pixmap().isNull());
    EXPECT_FALSE(name->isVisible());
}

// A file that cannot be loaded keeps its name over the empty pane beside the status bar's
// reason, so the reason is not taken for the row before.
TEST_F(PreviewFixture, AFileThatCannotBeLoadedKeepsItsName) {
    const QString a = plain(QStringLiteral("a.png"), 30, 20, Qt::red);
    const QString junk = test::writeFile(dir.path() + QStringLiteral("/b.jpg"), "no picture");
    form->fileList().AddFiles({a, junk});
    showRow(0, QStringLiteral("H:20 W:30"));
    showRow(1, QString::fromUtf8("ロードできません."));
    EXPECT_EQ(pane()->shownPath(), junk);
    EXPECT_TRUE(ui().child<QLabel>("PreviewName")->isVisible());
    EXPECT_TRUE(image1()->pixmap().isNull());
}

// ---- reading ahead in the direction of travel ----

namespace {

struct AheadCase {
    const char *name;
    int ahead;         // "PrefetchAhead"
    int start;         // the row shown first
    int move;          // then the row selected (-1: none)
    QList<int> cached; // rows decoded ahead around the row reached
    QList<int> never;  // rows never loaded
};

struct PrefetchAheadFixture : PreviewFixture, ::testing::WithParamInterface<AheadCase> {};

} // namespace

// "PrefetchAhead" rows in the direction of the last move (down at first) and one behind; with
// 0 nothing but the row reached is loaded.
TEST_P(PrefetchAheadFixture, ReadsAheadWhereTheUserIsGoing) {
    const AheadCase &c = GetParam();
    QStringList paths;
    for (int row = 0; row < 8; ++row)
        paths << plain(QStringLiteral("p%1.png").arg(row), 30 + row, 20, Qt::gray);
    form->fileList().AddFiles(paths);
    pane()->setPrefetchAhead(c.ahead);
    showRow(c.start, QStringLiteral("H:20 W:%1").arg(30 + c.start));
    const int reached = c.move < 0 ? c.start : c.move;
    if (c.move >= 0)
        showRow(c.move, QStringLiteral("H:20 W:%1").arg(30 + c.move));
    for (const int row : c.cached)
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane()->isPrefetched(paths.at(row)); }, 20000))
            << "row " << row;
    for (int row = 0; row < 8; ++row)
        if (!c.cached.contains(row)) {
            EXPECT_FALSE(pane()->isPrefetched(paths.at(row))) << "row " << row;
        }
    for (const int row : c.never)
        EXPECT_EQ(counting.loads(paths.at(row)), 0) << "row " << row;
    EXPECT_EQ(pane()->shownPath(), paths.at(reached));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrefetchAheadFixture,
    ::testing::Values(AheadCase{"downFromTheTop", 2, 0, -1, {1, 2}, {3, 4, 5, 6, 7}},
                      AheadCase{"downByOne", 2, 2, 3, {4, 5, 2}, {0, 6, 7}},
                      AheadCase{"upByOne", 2, 5, 4, {3, 2, 5}, {0, 1}},
                      AheadCase{"jumpUp", 2, 6, 2, {1, 0, 3}, {4}},
                      AheadCase{"four", 4, 0, -1, {1, 2, 3, 4}, {5, 6, 7}},
                      AheadCase{"oneAhead", 1, 3, 2, {1, 3}, {0, 6, 7}},
                      AheadCase{"nothingAhead", 0, 3, 4, {}, {0, 1, 2, 5, 6, 7}}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// "PrefetchAhead" as stored reaches the pane; a number out of 0-8 reads as 2.
TEST_F(PreviewFixture, TheStoredPrefetchAheadReachesThePane) {
    EXPECT_EQ(pane()->prefetchAhead(), 2);
    for (const auto &[stored, used] : {std::pair(0, 0), std::pair(8, 8), std::pair(9, 2)}) {
        form.reset();
        {
            Registry store;
            store.createKey(kProductKey);
            store.write(kProductKey, QStringLiteral("PrefetchAhead"), stored);
        }
        form = std::make_unique<TFormMain>(*environment);
        EXPECT_EQ(pane()->prefetchAhead(), used) << stored;
    }
}
