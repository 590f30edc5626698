#pragma once

#include "core/environment.h"
#include "platform/fileops.h"
#include "tests/support/fakeclock.h"

namespace velmora::test {

// File operations that pass every call on to others the test chooses, and to the real file
// system while it has chosen none: a window made once can meet a refusing disk for one step.
class SwitchableOps final : public FileOps {
public:
    void use(FileOps *ops) { m_target = ops; }
    FileOps &target() const { return m_target ? *m_target : FileOps::system(); }

    FileStat stat(const Path &path) override { return target().stat(path); }
    Result<void> rename(const Path &from, const Path &to) override {
        return target().rename(from, to);
    }
    Result<void> renameNoReplace(const Path &from, const Path &to) override {
        return target().renameNoReplace(from, to);
    }
    Result<void> copyFile(const Path &from, const Path &to) override {
        return target().copyFile(from, to);
    }
    Result<void> removeFile(const Path &path) override { return target().removeFile(path); }
    QString trashFolder(const Path &path) override { return target().trashFolder(path); }
    Result<QString> moveToTrash(const Path &path) override { return target().moveToTrash(path); }
    Result<void> makeDir(const Path &path) override { return target().makeDir(path); }
    Result<int> openRead(const Path &path) override { return target().openRead(path); }
    Result<int> openFolder(const Path &path) override { return target().openFolder(path); }

private:
    FileOps *m_target = nullptr;
};

// An environment for tests: the file operations the test switches (the real file system until
// it does), a clock that moves only by advance(), the component given (none by default) and
// the state folders as the environment variables name them when it is made (make it after a
// ScopedConfigHome).
struct TestEnvironment {
    explicit TestEnvironment(haldex::IHaldexServer *component = nullptr)
        : env(ops, clock, component, StateFolders::fromXdg()) {}
    TestEnvironment(FileOps &fileOps, haldex::IHaldexServer *component = nullptr)
        : env(ops, clock, component, StateFolders::fromXdg()) {
        ops.use(&fileOps);
    }
    operator Environment &() { return env; }

    FakeClock clock;
    SwitchableOps ops;
    Environment env;
};

} // namespace velmora::test
