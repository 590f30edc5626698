#pragma once

#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/movecontroller.h"
#include "platform/haldexbinding.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

// A main window over the real image component, with a settings folder and a work folder of
// its own, in an environment whose clock moves only when the test lets time pass
// (environment.clock.advance) and whose file operations a test may switch
// (environment.ops.use). Base is ::testing::Test, or a TestWithParam for table-driven window
// tests.
template <class Base = ::testing::Test> class MainWindowFixtureOf : public Base {
protected:
    ScopedConfigHome home;
    QTemporaryDir dir;
    HaldexServerPtr server = createHaldexServer().valueOr(nullptr);
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<TFormMain> form;

    // The component the window's environment holds (a fixture may stand another in front).
    virtual haldex::IHaldexServer *component() { return server.get(); }
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        environment = std::make_unique<TestEnvironment>(component());
        form = std::make_unique<TFormMain>(*environment);
    }
    void TearDown() override {
        // A test's own file operations are gone by now: the window closes on the real ones.
        environment->ops.use(nullptr);
        form.reset();
        environment.reset();
        server.reset();
    }
    // Lets the preview's 400 ms of rest pass, which fires its timer.
    void letPreviewRest() { environment->clock.advance(400); }
    FileListModel *model() const { return form->fileList().model(); }
    MainWindowControls ui() const { return MainWindowControls(form.get()); }
};

} // namespace velmora::test
