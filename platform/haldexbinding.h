#pragma once

// Binding to the image component: loading the module (what CoCreateInstance was) and typed
// helpers over its raw calls. The server is handed to its users (through the Environment the
// start-up makes), never kept here.

#include "haldex/ihaldexserver.h"
#include "platform/result.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora {

// Hands back the reference a HaldexServerPtr holds.
struct HaldexServerRelease {
    void operator()(haldex::IHaldexServer *server) const { server->Release(); }
};

// One reference to the server, released when the pointer goes.
using HaldexServerPtr = std::unique_ptr<haldex::IHaldexServer, HaldexServerRelease>;

// Loads the component module and creates the server: the module named by $VELMORA_HALDEX,
// else libhaldex.so beside the program or in the installation's private library folder. Any failure
// (no module, no factory, factory error) is "creation failed", with the module's name and the
// reason as its text.
Result<HaldexServerPtr> createHaldexServer();

struct LoadedImage {
    bool ok = false;
    QImage image;   // the decoded (and, with fit, reduced) picture
    int height = 0; // the picture's own height and width, as the component reports them
    int width = 0;
    // Decoded from a damaged file (cut short): the picture holds what could be read. Only a
    // component with IHaldexServer2 tells; with any other this stays false.
    bool damaged = false;
    // Not loaded because the picture is larger than the component decodes; height and width
    // then hold the size the file declares (0 where it did not say). IHaldexServer2 only.
    bool tooLarge = false;
};

// Loads through the component: with fit the picture is reduced into boxWidth x boxHeight
// (never enlarged). Safe from several threads at once. The image normally shares the
// component's block instead of copying it (32-bit pictures come back as Format_RGB32).
LoadedImage loadImageViaComponent(haldex::IHaldexServer *server, const QString &path, int boxHeight,
                                  int boxWidth, bool fit);

struct MeasuredImage {
    bool ok = false;
    int height = 0; // the picture's own height and width, as a load would report them
    int width = 0;
};

// The picture's own size, from its file's header where the component reads it so
// (IHaldexServer3); other components decode the whole picture to tell. Safe from several
// threads at once.
MeasuredImage measureImageViaComponent(haldex::IHaldexServer *server, const QString &path);

// The extensions the component reads, lower case with their dot (".jpg").
QStringList componentExtensions(haldex::IHaldexServer *server);

// Saves a picture through the component: format 0 BMP, 1 JPEG with quality 1-99.
bool saveImageViaComponent(haldex::IHaldexServer *server, const QString &path, const QImage &image,
                           int format, int quality);

// Encodes a QImage as one complete BMP file (file header, info header, palette, pixels).
QByteArray encodeBmpFile(const QImage &image);

} // namespace velmora
