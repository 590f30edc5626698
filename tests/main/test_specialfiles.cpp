// A FIFO, a socket or a device named like a picture in a listed folder. Such a thing is listed
// but never read: the preview cannot load it, and a move across disks, which would copy it,
// is refused. Where the fault is, a FIFO's open waits for a writer for ever and /dev/zero
// never ends, so this test runs on its own with a short time limit (CMakeLists.txt).
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/movefile.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/refusingops.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/specialfiles.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

using namespace velmora;
using test::SpecialFile;
using test::SpecialKind;

namespace {

using namespace Qt::StringLiterals;

const QString kNotAFile = u"通常のファイルではありません"_s;

// Whether the path still names the kind of thing that was made there.
bool stillSpecial(const QString &path) {
    struct ::stat st {};
    return ::stat(encodeFileName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

// What is at the destination name when the move starts.
enum class Destination {
    Free,            // nothing: the one rename, then the copy
    Overwritten,     // a file, replaced by policy: rename over it, then the copy
    ComparedAndAsked // an empty file, compared by contents: the user says yes, then the copy
};

struct MoveCase {
    SpecialKind kind;
    Destination destination;
};

std::string moveCaseName(const ::testing::TestParamInfo<MoveCase> &info) {
    const char *destination[] = {"Free", "Overwritten", "ComparedAndAsked"};
    return std::string(test::specialKindName(info.param.kind)) +
           destination[int(info.param.destination)];
}

struct SpecialMove : ::testing::TestWithParam<MoveCase> {
    QTemporaryDir dir;
    test::ScriptedAskers asker;
    test::RefusingOps ops; // rename of the source: EXDEV, as from another disk
};

} // namespace

// Across disks the move would copy the contents: a FIFO, a socket or a device is never copied
// (nor read to compare it). The move fails, saying it is no regular file, and everything stays
// where it was: the source as it was made, the destination's file as it was, no copy left.
TEST_P(SpecialMove, AcrossDisksIsRefusedUnread) {
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(u"b.jpg"_s);
    const SpecialFile special(GetParam().kind, source);
    ASSERT_TRUE(special.ok());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"class"_s));
    const QString destination = dir.filePath(u"class/b.jpg"_s);
    SameNamePolicy action = SameNamePolicy::Ask;
    switch (GetParam().destination) {
    case Destination::Free:
        break;
    case Destination::Overwritten:
        test::writeFile(destination, "old");
        action = SameNamePolicy::Overwrite;
        break;
    case Destination::ComparedAndAsked:
        test::writeFile(destination, "");
        action = SameNamePolicy::CompareContents;
        asker.answers.push_back({true, INT_MIN});
        break;
    }
    ops.refused = {source};
    ops.error = EXDEV;

    int error = 0;
    EXPECT_EQ(moveFileDetailed(source, destination, action, asker, ops, &error),
              MoveResult::Failed);
    EXPECT_EQ(error, FileOps::kNotRegularFile);
    EXPECT_EQ(FileOps::errorText(error), kNotAFile);
    EXPECT_EQ(ops.copies, 0);
    EXPECT_TRUE(stillSpecial(source));
    EXPECT_EQ(asker.asked.size(), GetParam().destination == Destination::ComparedAndAsked ? 1 : 0);
    EXPECT_TRUE(asker.answers.empty());
    const QStringList left =
        QDir(dir.filePath(u"class"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (GetParam().destination == Destination::Free) {
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    } else {
        EXPECT_EQ(left, QStringList{u"b.jpg"_s});
        EXPECT_EQ(test::readFile(destination),
                  GetParam().destination == Destination::Overwritten ? "old" : "");
    }

    // The copy itself refuses it as well, before it makes anything.
    const QString copy = dir.filePath(u"class/copy.jpg"_s);
    EXPECT_EQ(FileOps::system().copyFile(source, copy).errorCode(), FileOps::kNotRegularFile);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(FileOps::system().openRead(source).errorCode(), FileOps::kNotRegularFile);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialMove,
    ::testing::Values(MoveCase{SpecialKind::Fifo, Destination::Free},
                      MoveCase{SpecialKind::Fifo, Destination::Overwritten},
                      MoveCase{SpecialKind::Fifo, Destination::ComparedAndAsked},
                      MoveCase{SpecialKind::Socket, Destination::Free},
                      MoveCase{SpecialKind::Socket, Destination::Overwritten},
                      MoveCase{SpecialKind::Device, Destination::Free},
                      MoveCase{SpecialKind::Device, Destination::ComparedAndAsked}),
    moveCaseName);

namespace {

struct SpecialPreview : test::MainWindowFixtureOf<::testing::TestWithParam<SpecialKind>> {
    void selectRow(int row) {
        ui().FileList()->setCurrentIndex(model()->index(row, 0)); // selects and focuses
    }
};

std::string kindName(const ::testing::TestParamInfo<SpecialKind> &info) {
    return test::specialKindName(info.param);
}

} // namespace

// A folder with one between two pictures: it is listed, its preview says it cannot be loaded,
// and the window then closes as usual, writing its settings.
TEST_P(SpecialPreview, IsListedCannotLoadAndTheWindowCloses) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(u"a.png"_s)));
    ASSERT_TRUE(picture.save(dir.filePath(u"c.png"_s)));
    const QString special = dir.filePath(u"b.jpg"_s);
    const SpecialFile made(GetParam(), special);
    ASSERT_TRUE(made.ok());

    form->resize(917, 700);
    form->show();
    form->fileList().AddFiles({dir.path()});
    ASSERT_EQ(model()->rowCount(), 3);
    TFileInfo *entry = model()->find(special);
    ASSERT_NE(entry, nullptr);

    // Shown at once, with its neighbours decoded ahead: all three loads end.
    selectRow(model()->rowOf(entry));
    letPreviewRest();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui().statusPanel(1)->text() == u"ロードできません."_s; }, 20000))
        << ui().statusPanel(1)->text().toStdString();
    EXPECT_TRUE(stillSpecial(special));

    const int width = form->frameGeometry().width();
    form->close();
    form.reset(); // waits for every load, then writes the settings
    Registry store;
    ASSERT_TRUE(store.keyExists(kProductKey));
    EXPECT_EQ(*store.read<int>(kProductKey, u"WindowWidth"_s), width);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialPreview,
                         ::testing::Values(SpecialKind::Fifo, SpecialKind::Socket,
                                           SpecialKind::Device),
                         kindName);
