#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace velmora {

// The preview's picture (Image1): holds the decoded picture as it came (pixmap() is that
// picture, reduced or at its own size) and paints it at the size it is given, so that a
// picture can be shown zoomed without being copied at that size. A picture given a size within
// a pixel of its own pixels is painted pixel for pixel at them.
class PictureView final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureView)

public:
    explicit PictureView(QWidget *parent = nullptr);

    // The decoded picture and the picture's own size (larger than the pixmap when it was
    // decoded reduced); shown at the pixmap's size until showAt() gives another.
    void setPicture(const QPixmap &pixmap, const QSize &pictureSize);
    void clearPicture();
    // Sizes the view to the picture at `zoom` (shown size / own size).
    void setZoom(double zoom);
    // Sizes the view to `size`, the picture scaled into it.
    void showAt(const QSize &size);

    QSize pictureSize() const { return m_pictureSize; }
    double zoom() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_pictureSize;
};

} // namespace velmora
