#pragma once

#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/movecontroller.h"
#include "platform/haldexbinding.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

// A main window over the real image component, with a settings folder and a work folder of
// its own. Base is ::testing::Test, or a TestWithParam for table-driven window tests.
template <class Base = ::testing::Test> class MainWindowFixtureOf : public Base {
protected:
    ScopedConfigHome home;
    QTemporaryDir dir;
    HaldexServerPtr server = createHaldexServer().valueOr(nullptr);
    std::unique_ptr<TFormMain> form;

    void SetUp() override {
        ASSERT_NE(server, nullptr);
        setHaldexServer(server.get());
        form = std::make_unique<TFormMain>(server.get());
    }
    void TearDown() override {
        form.reset();
        setHaldexServer(nullptr);
        server.reset();
    }
    FileListModel *model() const { return form->fileList().model(); }
    MainWindowControls ui() const { return MainWindowControls(form.get()); }
};

} // namespace velmora::test
