// velmora-cli's stderr carries its own messages only, also where Qt would speak up: without
// XDG_RUNTIME_DIR (a cron job, a login over ssh) and without a display.
#include "tests/support/testsupport.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct QuietCase {
    const char *name;
    QStringList args;
};

void PrintTo(const QuietCase &c, std::ostream *os) {
    *os << c.name;
}

class CliStderr : public ::testing::TestWithParam<QuietCase> {};

} // namespace

TEST_P(CliStderr, HoldsNothingButTheCommandsOwnMessages) {
    velmora::test::ScopedConfigHome config;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("a.png")), "PNG"));

    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("VELMORA_HALDEX"), QStringLiteral(VELMORA_HALDEX_PATH));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_CLI_PATH), GetParam().args);
    ASSERT_TRUE(process.waitForFinished(-1));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.constData();
    EXPECT_EQ(err, QByteArray());
}

// The commands that measure or draw pictures start Qt's platform layer; the others do not.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliStderr,
    ::testing::Values(
        QuietCase{"export-crc",
                  {QStringLiteral("export-crc"), QStringLiteral("out"), QStringLiteral("a.png")}},
        QuietCase{"html", {QStringLiteral("html"), QStringLiteral("out"), QStringLiteral("a.png")}},
        QuietCase{"catalog",
                  {QStringLiteral("catalog"), QStringLiteral("out.bmp"), QStringLiteral("a.png")}},
        QuietCase{"export-csv",
                  {QStringLiteral("export-csv"), QStringLiteral("out"), QStringLiteral("a.png")}},
        QuietCase{"crc32", {QStringLiteral("crc32"), QStringLiteral("a.png")}},
        QuietCase{"version", {QStringLiteral("version")}}),
    [](const ::testing::TestParamInfo<QuietCase> &paramInfo) {
        return QString::fromLatin1(paramInfo.param.name).remove(QLatin1Char('-')).toStdString();
    });
