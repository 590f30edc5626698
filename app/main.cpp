#include "app/startup.h"
#include "platform/filename.h"

#include <QMessageBox>

namespace {

class DesktopHost final : public velmora::StartupHost {
public:
    void showMessage(const QString &text) override {
        QMessageBox::information(nullptr, QStringLiteral("Velmora"), text);
    }
    int runMessageLoop() override { return QApplication::exec(); }
};

} // namespace

int main(int argc, char **argv) {
    velmora::VelmoraApplication app(argc, argv);
    DesktopHost host;
    // argv as the application object left it (its own options taken out), each argument kept
    // byte for byte: a path that is not UTF-8 must still reach its file.
    return velmora::runVelmora(velmora::decodeArguments(argc, argv), host);
}
