#pragma once

#include <QImage>
#include <QString>

namespace haldex {
class IHaldexServer;
}

namespace velmora {

// The program's one way to load a picture: through the image component `server` (null: the
// load fails). `picture` stands for
// the picture control (null: false). On entry height and width give the display area (the
// control's client size); with fit the picture is reduced into it. On success the picture
// holds the image and height and width the image's own size; on failure the picture is
// cleared. `damaged`, when given, tells whether the picture came from a damaged file (cut
// short: only what could be read is real); `tooLarge` whether a failed load was refused for the
// picture's size (height and width then hold the size its file declares, 0 where unknown).
// Safe from several threads at once.
bool LoadImageFile(haldex::IHaldexServer *server, const QString &path, QImage *picture, int &height,
                   int &width, bool fit, bool *damaged = nullptr, bool *tooLarge = nullptr);

// The picture formats of the whole program: the component's readable extensions, each
// registered without its dot. The picture file dialog previews through loadFromFile.
class TGraphicLoader {
public:
    static void RegisterExtension(const QString &extension);
    static QStringList registeredExtensions();
    // Loads a picture at its own size through the component; a failure leaves an empty image.
    static QImage loadFromFile(haldex::IHaldexServer *server, const QString &path);
};

// The file dialog's filter with the component's extensions filled into its first entry:
// "すべての画像ファイル|*.bmp;*.jpg;|Internet Standard Images|*.jpg;*.gif|すべてのファイル|*.*".
// An empty extension list leaves the first pattern empty.
QString buildPictureFilter(const QStringList &extensions);
// The same filter in Qt's form ("description (*.a *.b);;...").
QString toQtFilter(const QString &windowsFilter);

} // namespace velmora
