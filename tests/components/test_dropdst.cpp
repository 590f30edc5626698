#include "components/dropdst.h"
#include "components/handlererror.h"
#include "platform/filename.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace velmora {
namespace {

class Form final : public QWidget {
public:
    void recreate() {
        destroy();
        create();
    }
};

struct Drop {
    QStringList files;
    int x = -1;
    int y = -1;
};

struct DragResult {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drags `data` onto the form's window at `pos` and drops it there, as the platform would.
DragResult dragAndDrop(QWidget &form, QPoint pos, const QMimeData &data,
                       Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QWindow *window = form.windowHandle();
    DragResult result;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted()) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    QCoreApplication::sendEvent(window, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return result;
    }
    result.entered = true;
    QDropEvent drop(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(move.dropAction());
    QCoreApplication::sendEvent(window, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

QMimeData *urlData(const QList<QUrl> &urls) {
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// A form with a label over part of it; the drop target takes the whole form.
class DropDstTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(320, 240);
        auto *label = new QLabel(QStringLiteral("Panel"), &form);
        label->setGeometry(100, 100, 150, 80);
        auto *list = new QTreeView(&form); // as the file list sits on the main window
        list->setGeometry(0, 0, 90, 90);
        DropDst1 = new TDropDst(&form);
        DropDst1->SetTarget(htForm);
        QObject::connect(DropDst1, &TDropDst::OnFileDrop,
                         [this](const QStringList &files, int x, int y) {
                             drops.append({files, x, y});
                         });
        form.show();
        for (const char *name : {"b.jpg", "a.png", "sub"})
            paths.append(dir.filePath(QString::fromUtf8(name)));
        test::writeFile(paths[0], "b");
        test::writeFile(paths[1], "a");
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
    }

    QList<QUrl> localUrls() const {
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls.append(QUrl::fromLocalFile(p));
        return urls;
    }

    QTemporaryDir dir;
    QStringList paths;
    Form form;
    TDropDst *DropDst1 = nullptr;
    QList<Drop> drops;
};

TEST_F(DropDstTest, DeliversLocalPathsInOrderWithThePoint) {
    std::unique_ptr<QMimeData> data(urlData(localUrls()));
    const DragResult r = dragAndDrop(form, QPoint(150, 120), *data); // over the label
    EXPECT_TRUE(r.dropped);
    EXPECT_EQ(r.action, Qt::CopyAction); // never a move: the source keeps its files
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0].files, paths);
    EXPECT_EQ(drops[0].x, 150);
    EXPECT_EQ(drops[0].y, 120);

    EXPECT_TRUE(dragAndDrop(form, QPoint(40, 50), *data).dropped); // over the list
    ASSERT_EQ(drops.size(), 2);
    EXPECT_EQ(drops[1].files, paths);
    EXPECT_EQ(drops[1].x, 40);
}

TEST_F(DropDstTest, OnlyLocalFilesCount) {
    QList<QUrl> mixed = localUrls();
    mixed.insert(1, QUrl(QStringLiteral("https://example.org/c.jpg")));
    std::unique_ptr<QMimeData> data(urlData(mixed));
    EXPECT_TRUE(dragAndDrop(form, QPoint(10, 10), *data).dropped);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0].files, paths);

    std::unique_ptr<QMimeData> remote(urlData({QUrl(QStringLiteral("https://example.org/c.jpg"))}));
    EXPECT_FALSE(dragAndDrop(form, QPoint(10, 10), *remote).entered);
    auto text = std::make_unique<QMimeData>();
    text->setText(paths[0]);
    EXPECT_FALSE(dragAndDrop(form, QPoint(10, 10), *text).entered);
    EXPECT_EQ(drops.size(), 1);
}

TEST_F(DropDstTest, AcceptDropFalseRefusesWithoutUnhooking) {
    DropDst1->SetAcceptDrop(false);
    std::unique_ptr<QMimeData> data(urlData(localUrls()));
    EXPECT_FALSE(dragAndDrop(form, QPoint(10, 10), *data).entered);
    EXPECT_TRUE(drops.isEmpty());
    EXPECT_EQ(DropDst1->HookedWidget(), &form);

    DropDst1->SetAcceptDrop(true);
    EXPECT_TRUE(dragAndDrop(form, QPoint(10, 10), *data).dropped);
    EXPECT_EQ(drops.size(), 1);
}

TEST_F(DropDstTest, StillTakesDropsAfterTheFormIsRecreated) {
    form.recreate();
    QCoreApplication::sendPostedEvents();
    form.show();
    std::unique_ptr<QMimeData> data(urlData(localUrls()));
    EXPECT_TRUE(dragAndDrop(form, QPoint(5, 200), *data).dropped);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0].files, paths);
}

TEST_F(DropDstTest, AnErrorInTheHandlerIsShownAndTheDropFinished) {
    QStringList shown;
    setHandlerErrorDisplay([&](const QString &text) { shown.append(text); });
    QObject::connect(DropDst1, &TDropDst::OnFileDrop,
                     [](const QStringList &, int, int) { throw std::runtime_error("壊れた"); });
    std::unique_ptr<QMimeData> data(urlData(localUrls()));
    const DragResult r = dragAndDrop(form, QPoint(10, 10), *data);
    setHandlerErrorDisplay({});
    EXPECT_TRUE(r.dropped);
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("壊れた")});
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A dropped file's name is bytes: the URL's percent escapes are decoded to them, also when
// they are not UTF-8 (a CP932 name from a Windows archive), so the file can still be reached.
TEST(DropDstPaths, UriListKeepsNameBytesThatAreNotUtf8) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), "file:///tmp/in/%95%5C%8E%86.jpg\r\n"
                                                  "# a comment line\r\n"
                                                  "file://localhost/tmp/a%20b%E8%A1%A8.jpg\r\n"
                                                  "https://example.org/c.jpg\r\n"
                                                  "file:///tmp/%80%FF.png");
    const QStringList paths = TDropDst::LocalPaths(&data);
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(encodeFileName(paths.at(0)), QByteArray("/tmp/in/\x95\x5c\x8e\x86.jpg"));
    EXPECT_EQ(paths.at(1), QString::fromUtf8("/tmp/a b表.jpg"));
    EXPECT_EQ(encodeFileName(paths.at(2)), QByteArray("/tmp/\x80\xff.png"));
}

} // namespace
} // namespace velmora
