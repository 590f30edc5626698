#pragma once

// The thumbnail catalog: pictures reduced into fixed boxes, a fixed number per row, each with
// its file name under it, below an optional title line; and the dialog's stored settings.

#include "core/progress.h"
#include "core/settingstable.h"
#include "platform/haldexbinding.h"
#include "platform/result.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

namespace velmora {

class Registry;

constexpr int kCatalogGap = 4;

// Colours as Windows colour values: 0x00BBGGRR, or 0x80000000 + a system colour index.
QColor colorFromWindowsValue(quint32 value);
quint32 windowsValueFromColor(const QColor &color);
constexpr quint32 kWindowTextColor = 0x80000008u;

// The face of the dialog's own font, used for the file names (12-pixel character height).
QString catalogDialogFontFace();
QFont catalogCaptionFont();

// The settings under the "Thumbnail" key, with the dialog's defaults.
struct ThumbnailSettings {
    QString title = settings::thumbnail::Title.fallback;
    int textAlign = settings::thumbnail::TextAlign.fallback;
    int imageWidth = settings::thumbnail::ImageWidth.fallback;
    int imageHeight = settings::thumbnail::ImageHeight.fallback;
    int imagePerLine = settings::thumbnail::ImagePerLine.fallback;
    quint32 bgColor = settings::thumbnail::BGColor.fallback;
    QString fontFace = settings::thumbnail::FontFace.fallback;
    int fontSize = settings::thumbnail::FontSize.fallback; // points
    quint32 fontColor = settings::thumbnail::FontColor.fallback;
    bool fontBold = settings::thumbnail::FontStyleBold.fallback;
    bool fontItalic = settings::thumbnail::FontStyleItalic.fallback;
    bool fontUnderline = settings::thumbnail::FontStyleUnderline.fallback;
    bool fontStrikeOut = settings::thumbnail::FontStyleStrikeOut.fallback;
    int jpegQuality = settings::thumbnail::JPEGQuality.fallback;
    int filterIndex = settings::thumbnail::FilterIndex.fallback;

    // Reads the values that exist (key not created); a value of the wrong type keeps its
    // default. Returns false when the key does not exist.
    bool load(Registry &registry);
    // All fifteen values, key created if missing; the first that cannot be written ends it.
    Result<void> store(Registry &registry) const;

    QFont titleFont() const;
    void setTitleFont(const QFont &font); // face, size and style (not the colour)
};

QString thumbnailSettingsKey();

struct CatalogOptions {
    QString title;
    int alignment = 0; // 0 left, 1 centre, 2 right
    int boxWidth = 120;
    int boxHeight = 120;
    int perLine = 5;
    QColor background = Qt::white;
    QFont titleFont = catalogCaptionFont();
    QColor textColor = Qt::black; // the title's and the file names' colour
    QFont captionFont = catalogCaptionFont();
};

// Refuses options the drawing cannot use: box sizes or pictures per row below 1, or a catalog
// too large to hold, with the message to show.
Result<void> checkCatalogOptions(const CatalogOptions &options, qsizetype fileCount);

// The message for pictures per row that are not an integer greater than 0.
QString perLineRefusedMessage();

// Loads one picture reduced into the box. Must be safe to call from several threads at once.
class CatalogPictureLoader {
public:
    virtual ~CatalogPictureLoader() = default;
    virtual LoadedImage load(const QString &path, int boxWidth, int boxHeight) const = 0;
};

// Loads through the image component with fit on.
class ComponentPictureLoader final : public CatalogPictureLoader {
public:
    explicit ComponentPictureLoader(haldex::IHaldexServer *server) : m_server(server) {}
    LoadedImage load(const QString &path, int boxWidth, int boxHeight) const override;

private:
    haldex::IHaldexServer *m_server;
};

// Layout arithmetic.
int catalogWidth(int boxWidth, int perLine);
int catalogTitleLeft(int alignment, int catalogWidth, int titleWidth);
qsizetype catalogRows(qsizetype fileCount, int perLine);

struct CatalogResult {
    bool ok = false;
    bool cancelled = false; // stopped through the progress sink; nothing to save
    QString error;
    QImage image;
};

// Draws the catalog. Pictures are decoded by `loader` a few at a time on worker threads
// (`threads` 0: as many as the machine has, up to 8) and drawn strictly in order, so the result
// is the same as one at a time. A picture that fails to load leaves no place. Drawing stops,
// with no picture, as soon as the progress sink reports it cancelled.
CatalogResult drawCatalog(const QStringList &files, const CatalogOptions &options,
                          const CatalogPictureLoader &loader, ProgressSink &progress,
                          int threads = 0);

// The save dialog's extension rule: fileType 0 (Windows bitmap) appends ".bmp" and 1 (JPEG)
// ".jpg" unless the name already ends in that type's extension, in any case (".jpeg" counts
// as JPEG's).
QString applyCatalogExtension(const QString &path, int fileType);

// The save dialog's failure message.
QString catalogSaveFailedMessage();

// Saves through the component's SaveImage as a bitmap file image: fileType 0 Windows bitmap,
// 1 JPEG. The catalog is released on the way, to keep the peak memory down.
bool saveCatalog(haldex::IHaldexServer *server, const QString &path, QImage &&catalog, int fileType,
                 int jpegQuality);

} // namespace velmora
