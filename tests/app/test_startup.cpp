#include "app/formsplash.h"
#include "app/startup.h"
#include "haldex/ihaldexserver.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "platform/haldexbinding.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace velmora;

namespace {

// Records the messages and closes the main window instead of running the loop.
class ScriptedHost final : public StartupHost {
public:
    QStringList messages;
    bool loopRan = false;
    QString versionLabel;
    void showMessage(const QString &text) override { messages << text; }
    int runMessageLoop() override {
        loopRan = true;
        EXPECT_NE(FormMain, nullptr);
        if (FormMain)
            FormMain->close();
        return 0;
    }
};

// The start-up puts the desktop's language in place, and these tests (and the window tests
// built into the same program) compare Japanese texts: the desktop's language is pinned to one
// that is not English, whatever the machine's locale.
class JapaneseDesktop final : public ::testing::Environment {
public:
    void SetUp() override { m_locale = std::make_unique<test::ScopedMessagesLocale>("C.UTF-8"); }
    void TearDown() override { m_locale.reset(); }

private:
    std::unique_ptr<test::ScopedMessagesLocale> m_locale;
};
[[maybe_unused]] ::testing::Environment *const kJapaneseDesktop =
    ::testing::AddGlobalTestEnvironment(new JapaneseDesktop);

class ScopedModule {
public:
    explicit ScopedModule(const QByteArray &path) : m_old(qgetenv("VELMORA_HALDEX")) {
        qputenv("VELMORA_HALDEX", path);
    }
    ~ScopedModule() { qputenv("VELMORA_HALDEX", m_old); }

private:
    QByteArray m_old;
};

} // namespace

TEST(Startup, MissingComponentShowsTheMessageAndWritesNothing) {
    test::ScopedConfigHome home;
    ScopedModule module("/nonexistent/libhaldex.so");
    ScriptedHost host;
    EXPECT_EQ(runVelmora({}, host), 0);
    EXPECT_EQ(host.messages,
              QStringList{QString::fromUtf8(
                  "Haldex.DLLがインストールされていません.\nVelmoraが動作するために必須です")});
    EXPECT_FALSE(host.loopRan);
    EXPECT_FALSE(QFileInfo::exists(home.storeFile()));
}

TEST(Startup, ComponentsOlderThanOnePointOneAreRefused) {
    struct Case {
        const char *module;
        bool starts;
    };
    const Case cases[] = {
        {VELMORA_FAKE_HALDEX_1_0, false},
        {VELMORA_FAKE_HALDEX_1_1, true},
        {VELMORA_FAKE_HALDEX_1_9, true},
        {VELMORA_FAKE_HALDEX_2_0, true},
    };
    for (const Case &c : cases) {
        test::ScopedConfigHome home;
        ScopedModule module(c.module);
        ScriptedHost host;
        EXPECT_EQ(runVelmora({}, host), 0);
        EXPECT_EQ(host.loopRan, c.starts) << c.module;
        if (!c.starts) {
            EXPECT_EQ(host.messages,
                      QStringList{QString::fromUtf8("Haldex.DLL Ver 1.1以降が必要です.")});
            EXPECT_FALSE(QFileInfo::exists(home.storeFile()));
        }
    }
    // A factory that fails is the same as no component.
    test::ScopedConfigHome home;
    ScopedModule module(VELMORA_FAKE_HALDEX_FAILING);
    ScriptedHost host;
    runVelmora({}, host);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().startsWith(
        QString::fromUtf8("Haldex.DLLがインストールされていません.")));
}

TEST(Startup, VersionWordsFromOnePointOneAreAccepted) {
    const std::pair<quint32, bool> cases[] = {
        {0x10000000u, false}, // 1.0
        {0x0F000000u, false}, // 0.15
        {0x11000000u, true},  // 1.1
        {0x19000000u, true},  // 1.9
        {0x20000000u, true},  // 2.0
    };
    for (const auto &[word, accepted] : cases)
        EXPECT_EQ(componentVersionAccepted(word), accepted) << std::hex << word;
}

TEST(Startup, TheRealComponentStartsTheMainWindow) {
    test::ScopedConfigHome home;
    ScriptedHost host;
    EXPECT_EQ(runVelmora({}, host), 0);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(host.loopRan);
    EXPECT_EQ(FormMain, nullptr);                     // destroyed at the end
    EXPECT_TRUE(QFileInfo::exists(home.storeFile())); // a normal exit writes the settings
}

namespace {

// A component whose picture load is still running when the message loop ends; it notes
// whether the program let go of the component before the load was over.
class SlowServer final : public haldex::IHaldexServer {
public:
    QSemaphore entered;
    std::atomic<bool> released{false};
    std::atomic<bool> outlived{false};
    haldex::HRESULT QueryInterface(const haldex::Guid &, void **) override {
        return haldex::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override {
        released = true;
        return 1;
    }
    haldex::HRESULT GetVersion(std::uint32_t *version) override {
        *version = haldex::makeVersion(1, 1, 0, 0);
        return haldex::S_OK;
    }
    haldex::HRESULT ShowSettings(void *) override { return haldex::S_OK; }
    haldex::HRESULT GetExtensions(char **) override { return haldex::E_FAIL; }
    haldex::HRESULT LoadImage(char *, std::int32_t *, std::int32_t *, std::int32_t,
                              std::uint8_t **) override {
        entered.release();
        QThread::msleep(200);
        if (released)
            outlived = true;
        return haldex::E_FAIL;
    }
    haldex::HRESULT Setup() override { return haldex::S_OK; }
    haldex::HRESULT SaveImage(char *, const std::uint8_t *, std::int32_t, std::int32_t,
                              std::int32_t) override {
        return haldex::E_FAIL;
    }
};

// Starts a preview load on the slow component, then closes the window while it runs.
class ClosingDuringLoadHost final : public StartupHost {
public:
    SlowServer slow;
    bool started = false;
    void showMessage(const QString &) override {}
    Result<HaldexServerPtr> createComponent() override { return HaldexServerPtr(&slow); }
    int runMessageLoop() override {
        FormMain->fileList().AddFiles({QStringLiteral("/nonexistent/picture.png")});
        test::MainWindowControls(FormMain).FileList()->setCurrentIndex(
            FormMain->fileList().model()->index(0, 0));
        FormMain->Timer1Timer();
        started = slow.entered.tryAcquire(1, 10000);
        FormMain->close();
        return 0;
    }
};

} // namespace

TEST(Startup, APreviewStillLoadingAtTheEndFinishesBeforeTheComponentGoes) {
    test::ScopedConfigHome home;
    ClosingDuringLoadHost host;
    runVelmora({}, host);
    ASSERT_TRUE(host.started);
    EXPECT_TRUE(host.slow.released);
    EXPECT_FALSE(host.slow.outlived);
}

TEST(Startup, AnyErrorEscapingTheLoopIsShownAndTheProgramShutsDown) {
    class ThrowingHost final : public StartupHost {
    public:
        void showMessage(const QString &) override {}
        int runMessageLoop() override {
            FormMain->close();
            throw 42; // not a std::exception
        }
    };
    test::ScopedConfigHome home;
    // Answers the error box once the splash, still up meanwhile, has had a timer tick: the
    // box must outlive the splash.
    QString shown;
    bool ticked = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&shown, &ticked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!ticked) {
            ticked = true;
            if (FormSplash)
                FormSplash->Timer1Timer(); // frees the splash
            return;
        }
        shown = box->text();
        box->accept();
    });
    answer.start();
    ThrowingHost host;
    EXPECT_EQ(runVelmora({}, host), 0);
    answer.stop();
    EXPECT_EQ(shown, QString::fromUtf8("不明なエラーが発生しました."));
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_TRUE(QFileInfo::exists(home.storeFile())); // the settings are still written
}

// A store that does not parse, or that cannot be read at all, is reported before the main
// window comes up; an unreadable one is then refused at exit instead of being replaced.
TEST(Startup, ADamagedOrUnreadableStoreIsReportedAtStart) {
    for (const bool folderInPlace : {false, true}) {
        SCOPED_TRACE(folderInPlace ? "folder in place of the store" : "damaged store");
        test::ScopedConfigHome home;
        if (folderInPlace)
            ASSERT_TRUE(QDir().mkpath(home.storeFile()));
        else
            test::writeFile(home.storeFile(), "not a store\r\n");
        QStringList errors;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&errors] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                errors << box->text();
                box->accept();
            }
        });
        answer.start();
        ScriptedHost host;
        EXPECT_EQ(runVelmora({}, host), 0);
        answer.stop();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages.first().contains(QDir::toNativeSeparators(home.storeFile())))
            << host.messages.first().toStdString();
        if (folderInPlace) {
            EXPECT_TRUE(host.messages.first().contains(QString::fromLocal8Bit(strerror(EISDIR))));
            EXPECT_TRUE(QFileInfo(home.storeFile()).isDir());
            ASSERT_EQ(errors.size(), 1); // the settings could not be written at exit
            EXPECT_TRUE(errors.first().contains(QString::fromLocal8Bit(strerror(EISDIR))))
                << errors.first().toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_TRUE(QFileInfo(home.storeFile()).isFile()); // written afresh at exit
        }
    }
}

// A start that refuses the component reads nothing of the store: a damaged store stays where
// it is, as it was, and the next start that gets past the component sets it aside and says so.
TEST(Startup, ARefusedStartLeavesADamagedStoreForTheNextStartToReport) {
    const char *const refused[] = {
        "/nonexistent/libhaldex.so", // missing
        VELMORA_FAKE_HALDEX_FAILING, // its factory fails
        VELMORA_FAKE_HALDEX_1_0,     // too old
    };
    const QByteArray damaged = "not a store\r\n";
    for (const char *path : refused) {
        SCOPED_TRACE(path);
        test::ScopedConfigHome home;
        test::writeFile(home.storeFile(), damaged);
        const QDir folder = QFileInfo(home.storeFile()).dir();
        {
            ScopedModule module(path);
            ScriptedHost host;
            EXPECT_EQ(runVelmora({}, host), 0);
            EXPECT_FALSE(host.loopRan);
            ASSERT_EQ(host.messages.size(), 1);
            EXPECT_TRUE(host.messages.first().startsWith(QStringLiteral("Haldex.DLL")))
                << host.messages.first().toStdString();
        }
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(home.storeFile()).fileName()});
        EXPECT_EQ(test::readFile(home.storeFile()), damaged);

        ScriptedHost next; // the real component
        EXPECT_EQ(runVelmora({}, next), 0);
        EXPECT_TRUE(next.loopRan);
        ASSERT_EQ(next.messages.size(), 1);
        EXPECT_TRUE(next.messages.first().contains(QDir::toNativeSeparators(home.storeFile())))
            << next.messages.first().toStdString();
        const QStringList aside = folder.entryList(
            {QFileInfo(home.storeFile()).fileName() + QStringLiteral(".damaged-*")},
            QDir::Files | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(test::readFile(folder.filePath(aside.first())), damaged);
    }
}
