#include "core/mainsettings.h"
#include "core/progress.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/names/namerules.h"
#include "tools/names/series.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace velmora {
namespace {

struct RuleCase {
    const char *what;
    QByteArray name; // as on disk
    int flags;
    QByteArray newName; // as it is to be on disk
};

class RulesOnRawName : public ::testing::TestWithParam<RuleCase> {};

// A CP932 name is handled as the text it shows and keeps CP932: the trail byte 0x41 of ア is
// no letter "A" to lower-case. A name that is not CP932 keeps its odd bytes as they are.
TEST_P(RulesOnRawName, NewNameKeepsTheEncoding) {
    const RuleCase &c = GetParam();
    const QString folder =
        decodeFileName(QByteArray("/in/\x83\x5c/")); // a folder named ソ in CP932
    NameRuleSettings settings;
    settings.flags = c.flags;
    const NameDecision decision = decideName(folder + decodeFileName(c.name), settings);
    EXPECT_FALSE(decision.remove);
    EXPECT_EQ(encodeFileName(decision.newPath), encodeFileName(folder) + c.newName);
}

// アルバム is 83 41 83 8B 83 6F 83 80 in CP932.
INSTANTIATE_TEST_SUITE_P(
    Names, RulesOnRawName,
    ::testing::Values(
        RuleCase{"cp932_lower_case", QByteArray("\x83\x41\x83\x8b\x83\x6f\x83\x80.JPG"),
                 FlagForceLowerCase, QByteArray("\x83\x41\x83\x8b\x83\x6f\x83\x80.jpg")},
        RuleCase{"cp932_brackets", QByteArray("\x83\x41\x83\x8b\x83\x6f\x83\x80 (2).jpg"),
                 FlagRemoveParentheses, QByteArray("\x83\x41\x83\x8b\x83\x6f\x83\x80.jpg")},
        RuleCase{"cp932_unchanged", QByteArray("\x83\x41\x83\x8b.jpg"), FlagForceLowerCase,
                 QByteArray("\x83\x41\x83\x8b.jpg")},
        RuleCase{"neither_lower_case",
                 QByteArray("\xff\x80"
                            "ABC.JPG"),
                 FlagForceLowerCase,
                 QByteArray("\xff\x80"
                            "abc.jpg")}),
    [](const ::testing::TestParamInfo<RuleCase> &paramInfo) {
        return std::string(paramInfo.param.what);
    });

// ダ is 83 5F in CP932: its trail byte is "_", which counts as a numbering character. Read as
// the text it shows, "ダ01" is the series ダ, not a lead byte alone.
TEST(SeriesOnRawName, Cp932TrailByteIsNoNumberingCharacter) {
    QTemporaryDir dir;
    const QByteArray raw = encodeFileName(dir.path()) + "/\x83\x5f"
                                                        "01.jpg";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    FileResults results;
    const SeriesGroups groups =
        groupSeries({decodeFileName(raw)}, SeriesRules{}, FileOps::system(), noProgress(), results);
    ::unlink(raw.constData()); // QTemporaryDir cannot reach it
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().name, QString::fromUtf8("ダ"));
}

} // namespace
} // namespace velmora
