#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/previewpane.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/forwardingserver.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

using namespace velmora;

namespace {

// Stands between the program and the real component and holds every decode while the test
// keeps it shut, so that keys can come faster than decoding without any timing.
class GateServer final : public test::ForwardingServer {
public:
    using ForwardingServer::ForwardingServer;
    haldex::HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width,
                              std::int32_t fit, std::uint8_t **image) override {
        {
            std::unique_lock lock(m_mutex);
            m_opened.wait(lock, [this] { return m_open; });
        }
        return m_inner->LoadImage(path, height, width, fit, image);
    }

    void setOpen(bool open) {
        {
            std::lock_guard lock(m_mutex);
            m_open = open;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = true;
};

constexpr int kRows = 10;

// Each row's picture has its own colour and width, so the pixels and the status bar tell
// which row's picture is on screen.
QColor rowColour(int row) {
    return QColor::fromHsv(row * 36, 255, 230).toRgb();
}
int rowWidth(int row) {
    return 30 + 5 * row;
}

struct KeyScript {
    const char *name;
    int ahead; // "PrefetchAhead"
    // One step a letter: D Down, U Up, H Home, E End (keys on the file list); t 50 ms pass,
    // r 400 ms pass (the selection rests); p the events waiting are handled (loads arrive);
    // h the component holds its decodes, o lets them go; s rest and wait until the row's
    // picture is shown; c / C wait until the row below / above is decoded ahead; ! the row's
    // picture must be on screen now, without time passing. Spaces are for reading.
    const char *steps;
};

struct PreviewIdentityFixture : test::MainWindowFixtureOf<::testing::TestWithParam<KeyScript>> {
    GateServer gate{server.get()};
    QStringList paths;

    haldex::IHaldexServer *component() override { return &gate; }
    void SetUp() override {
        test::MainWindowFixtureOf<::testing::TestWithParam<KeyScript>>::SetUp();
        form->resize(1000, 700);
        form->show();
        for (int row = 0; row < kRows; ++row) {
            QImage image(rowWidth(row), 20, QImage::Format_RGB32);
            image.fill(rowColour(row));
            paths << dir.path() + QStringLiteral("/p%1.png").arg(row);
            ASSERT_TRUE(image.save(paths.last()));
        }
        form->fileList().AddFiles(paths);
        ASSERT_EQ(model()->rowCount(), kRows);
    }
    void TearDown() override {
        gate.setOpen(true); // the window waits for its loads as it closes
        form.reset();
        test::MainWindowFixtureOf<::testing::TestWithParam<KeyScript>>::TearDown();
    }

    TPreviewPane *pane() const { return ui().child<TPreviewPane>("ScrollBox1"); }
    QLabel *image1() const { return ui().child<QLabel>("Image1"); }
    QLabel *nameLabel() const { return ui().child<QLabel>("PreviewName"); }
    int currentRow() const {
        QItemSelectionModel *selection = ui().FileList()->selectionModel();
        return selection->hasSelection() ? selection->currentIndex().row() : -1;
    }
    bool rowPictureShown(int row) const {
        const QPixmap pixmap = image1()->pixmap();
        return row >= 0 && !pixmap.isNull() && pixmap.width() == rowWidth(row) &&
               pixmap.toImage().pixelColor(1, 1).rgb() == rowColour(row).rgb();
    }

    // What the pane shows belongs to the current row: its picture with its size, or its name
    // over an empty pane with no size. Never another row's picture or size.
    void expectIdentity(const std::string &where) {
        SCOPED_TRACE(where);
        const int row = currentRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(pane()->shownPath(), paths.at(row));
        const QString status = ui().statusPanel(1)->text();
        if (!image1()->pixmap().isNull()) {
            EXPECT_TRUE(rowPictureShown(row)) << "another row's picture under row " << row;
            EXPECT_EQ(status, QStringLiteral("H:20 W:%1").arg(rowWidth(row)));
            EXPECT_FALSE(nameLabel()->isVisible());
        } else {
            EXPECT_TRUE(status.isEmpty()) << status.toStdString();
            EXPECT_TRUE(nameLabel()->isVisible());
            EXPECT_EQ(nameLabel()->text(), QStringLiteral("p%1.png").arg(row));
            EXPECT_FALSE(nameLabel()->accessibleName().isEmpty());
        }
    }

    void key(Qt::Key k) { QTest::keyClick(ui().FileList(), k); }
    void waitPrefetched(int row) {
        if (row < 0 || row >= kRows)
            return;
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane()->isPrefetched(paths.at(row)); }, 20000))
            << "row " << row << " decoded ahead";
    }
};

} // namespace

// A scripted key sequence on the file list: after every key, every bit of time and every
// arrival of a decoded picture the pane shows the current row's picture or its name, and a
// picture decoded ahead shows as soon as its row is reached.
TEST_P(PreviewIdentityFixture, ThePaneShowsTheCurrentRowAtEveryStep) {
    const KeyScript &script = GetParam();
    pane()->setPrefetchAhead(script.ahead);
    ui().FileList()->setFocus();
    ui().FileList()->setCurrentIndex(model()->index(0, 0));
    expectIdentity("first row selected");
    int step = 0;
    for (const char *p = script.steps; *p; ++p) {
        const std::string where = std::string("step ") + std::to_string(step++) + " '" + *p + "'";
        switch (*p) {
        case ' ':
            continue;
        case 'D':
            key(Qt::Key_Down);
            break;
        case 'U':
            key(Qt::Key_Up);
            break;
        case 'H':
            key(Qt::Key_Home);
            break;
        case 'E':
            key(Qt::Key_End);
            break;
        case 't':
            environment->clock.advance(50);
            break;
        case 'r':
            letPreviewRest();
            break;
        case 'p':
            QCoreApplication::processEvents();
            break;
        case 'h':
            gate.setOpen(false);
            break;
        case 'o':
            gate.setOpen(true);
            break;
        case 's':
            letPreviewRest();
            EXPECT_TRUE(QTest::qWaitFor([&] { return rowPictureShown(currentRow()); }, 20000))
                << where;
            break;
        case 'c':
            waitPrefetched(currentRow() + 1);
            break;
        case 'C':
            waitPrefetched(currentRow() - 1);
            break;
        case '!':
            EXPECT_TRUE(rowPictureShown(currentRow())) << where << ": not shown at once";
            break;
        default:
            FAIL() << "unknown step " << *p;
        }
        expectIdentity(where);
        // Whatever has arrived meanwhile lands now, and must not change whose picture it is.
        QCoreApplication::processEvents();
        expectIdentity(where + " and the events after it");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PreviewIdentityFixture,
    ::testing::Values(
        // Pictures decoded ahead show at the key, with no time passing.
        KeyScript{"decodedAheadShowsAtOnce", 2, "s c D! c D! c U! C U!"},
        // Down held faster than anything decodes: names only, then the row reached.
        KeyScript{"heldDownFasterThanDecoding", 2, "s h DtDtDtDtD p r p o s"},
        // Back and forth while the component holds its decodes, results arriving late.
        KeyScript{"backAndForthWhileDecoding", 2, "s c h D U D D U p t o p D p U s c D s"},
        // Over rows decoded ahead and on beyond them while nothing decodes.
        KeyScript{"throughDecodedRowsIntoColdOnes", 2, "s c h DDDD tp o p s C U!"},
        // Jumps to the ends and back.
        KeyScript{"endAndHome", 2, "s E h p o s H s c D!"},
        // Nothing decoded ahead: each row is loaded once it is reached and rests.
        KeyScript{"nothingAhead", 0, "s D t p s D h r p o s U s"},
        // Far ahead, going up.
        KeyScript{"farAheadGoingUp", 8, "E s U s C U! C U!"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });
