/*
 * Tests how StateFolders picks its config, state and data folders from the XDG base-directory
 * variables, with HOME as the fallback, and that Environment returns the parts it was built with.
 * ScopedVariable sets each variable for one test and then restores the earlier value or absence,
 * so cases do not leak into each other or into the process. The folder cases run as a
 * parameterised test named by each row's label.
 */
#include "core/environment.h"
#include "platform/fileops.h"
#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the object's lifetime.
class ScopedVariable {
public:
    // The previous state is read before the variable is changed; m_had tells set-but-empty apart
    // from unset, which qgetenv's value alone cannot.
    ScopedVariable(const char *name, std::optional<QByteArray> value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Restores exactly what the constructor found: it sets the old value again, or unsets the
    // variable if it was absent.
    ~ScopedVariable() {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    // Copying is deleted so that two objects never restore the same variable.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the literals used here do.
    const char *m_name;
    bool m_had;
    QByteArray m_previous;
};

// One row: the three variables (nullopt means unset) and the folders expected from them; PrintTo
// makes gtest show the label instead of raw bytes.
struct FoldersCase {
    const char *label;
    std::optional<QByteArray> config, state, data;
    const char *expectedConfig, *expectedState, *expectedData;
    friend void PrintTo(const FoldersCase &c, std::ostream *os) { *os << c.label; }
};

class StateFoldersFromXdg : public ::testing::TestWithParam<FoldersCase> {};

// HOME is fixed at /home/u so that the fallback paths are known.
TEST_P(StateFoldersFromXdg, FollowTheBaseDirectoryRules) {
    const FoldersCase &c = GetParam();
    ScopedVariable home("HOME", QByteArray("/home/u"));
    ScopedVariable config("XDG_CONFIG_HOME", c.config);
    ScopedVariable state("XDG_STATE_HOME", c.state);
    ScopedVariable data("XDG_DATA_HOME", c.data);
    const StateFolders folders = StateFolders::fromXdg();
    EXPECT_EQ(folders.config, QString::fromUtf8(c.expectedConfig));
    EXPECT_EQ(folders.state, QString::fromUtf8(c.expectedState));
    EXPECT_EQ(folders.data, QString::fromUtf8(c.expectedData));
}

// The rows show the rules. A set, absolute value is used, with velmora appended for config and
// state but not for data. Unset, empty and relative values all fall back to HOME's .config,
// .local/state and .local/share.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateFoldersFromXdg,
    ::testing::Values(FoldersCase{"set", QByteArray("/c"), QByteArray("/s"), QByteArray("/d"),
                                  "/c/velmora", "/s/velmora", "/d"},
                      FoldersCase{"unset", std::nullopt, std::nullopt, std::nullopt,
                                  "/home/u/.config/velmora", "/home/u/.local/state/velmora",
                                  "/home/u/.local/share"},
                      FoldersCase{"empty", QByteArray(), QByteArray(), QByteArray(),
                                  "/home/u/.config/velmora", "/home/u/.local/state/velmora",
                                  "/home/u/.local/share"},
                      FoldersCase{"relative_is_ignored", QByteArray("c"), QByteArray("s"),
                                  QByteArray("d"), "/home/u/.config/velmora",
                                  "/home/u/.local/state/velmora", "/home/u/.local/share"}),
    [](const ::testing::TestParamInfo<FoldersCase> &paramInfo) { return paramInfo.param.label; });

// The environment hands out what it was made with, and names the trash and the journal's
// folder from its state folders.
TEST(Environment, HandsOutItsParts) {
    test::FakeClock clock;
    const StateFolders folders{QStringLiteral("/c/velmora"), QStringLiteral("/s/velmora"),
                               QStringLiteral("/d")};
    // The image component is passed as null, and the test expects it back unchanged.
    Environment env(FileOps::system(), clock, nullptr, folders);
    EXPECT_EQ(&env.fileOps(), &FileOps::system());
    EXPECT_EQ(&env.clock(), &clock);
    EXPECT_EQ(env.imageComponent(), nullptr);
    EXPECT_EQ(env.folders().config, folders.config);
    // The trash is the Trash folder inside the data folder, and the undo journal folder is the
    // state folder itself.
    EXPECT_EQ(env.trash(), QStringLiteral("/d/Trash"));
    EXPECT_EQ(env.undoJournalFolder(), QStringLiteral("/s/velmora"));
}

} // namespace
