/*
 * Prepares and paints a widget that tiles one picture over its area. Every setter that changes the
 * source, the transparent colour, the fade colour or the mode ends in PictureChanged, which
 * rebuilds FImage from FInternalImage, counts the rebuild and schedules a repaint. paintEvent only
 * tiles what was prepared. In tmTransparent, pixels whose RGB equals the transparent colour become
 * fully clear. In tmFaded, each pixel becomes either the parent's window colour or the fade
 * colour, giving a two-tone silhouette.
 */
#include "framework/SIMPicture.h"

#include <QPainter>
#include <QPalette>

TSIMPicture::TSIMPicture(QWidget *parent) : QWidget(parent)
{
    // The fade colour starts from the widget's own palette. The 64x64 geometry gives the widget a
    // size before any layout sets one.
    FFadeColor = palette().color(QPalette::Light);
    setGeometry(0, 0, 64, 64);
}

void TSIMPicture::SetImage(const QImage &image)
{
    // A null image clears only the prepared picture; FInternalImage and FPreparations stay as they
    // were.
    if (image.isNull()) {
        FImage = QImage();
        update();
        return;
    }
    // The bottom-left pixel is the picture's transparent colour.
    FTranColor = image.pixelColor(0, image.height() - 1);
    FInternalImage = image;
    PictureChanged();
}

void TSIMPicture::SetTranColor(const QColor &color)
{
    FTranColor = color;
    PictureChanged();
}

void TSIMPicture::SetFadeColor(const QColor &color)
{
    FFadeColor = color;
    PictureChanged();
}

void TSIMPicture::SetTileMode(TSIMPictureMode mode)
{
    // An unchanged mode returns early, so PreparationCount does not grow.
    if (mode == FMode)
        return;
    FMode = mode;
    PictureChanged();
}

void TSIMPicture::SetTransparent(bool value)
{
    SetTileMode(value ? tmTransparent : tmNormal);
}

void TSIMPicture::SetFaded(bool value)
{
    // In tmFaded, false moves to tmTransparent, not tmNormal. In any other mode, false does
    // nothing.
    if (value)
        SetTileMode(tmFaded);
    else if (FMode == tmFaded)
        SetTileMode(tmTransparent);
}

void TSIMPicture::PictureChanged()
{
    ++FPreparations;
    if (FInternalImage.isNull()) {
        FImage = QImage();
        update();
        return;
    }
    QImage src = FInternalImage.convertToFormat(QImage::Format_ARGB32);
    if (FMode == tmNormal) {
        FImage = src;
    } else {
        // Alpha is masked off on both sides, so a pixel matches on RGB alone. For example,
        // 0xFF00FF00 and 0x8000FF00 both match a transparent colour of 0x00FF00.
        const QRgb tran = FTranColor.rgb() & 0xFFFFFF;
        // The silhouette's background follows the parent's window colour, so it blends with the
        // surface beneath it.
        const QColor fundo = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                            : palette().color(QPalette::Window);
        FImage = QImage(src.size(), QImage::Format_ARGB32);
        for (int y = 0; y < src.height(); ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            QRgb *out = reinterpret_cast<QRgb *>(FImage.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const bool transparente = (in[x] & 0xFFFFFF) == tran;
                if (FMode == tmFaded)
                    out[x] = transparente ? fundo.rgba() : FFadeColor.rgba();
                else
                    out[x] = transparente ? qRgba(0, 0, 0, 0) : in[x];
            }
        }
    }
    update();
}

void TSIMPicture::paintEvent(QPaintEvent *)
{
    if (FImage.isNull() || FImage.width() == 0 || FImage.height() == 0)
        return;
    QPainter p(this);
    // In tmNormal the source itself is drawn, while FImage still gives the tile step; both have
    // the same size in that mode.
    const QImage &tile = FMode == tmNormal ? FInternalImage : FImage;
    // Tiles repeat from the top-left by the picture's size, and the widget clips the partial tiles
    // at the right and bottom edges.
    for (int y = 0; y < height(); y += FImage.height())
        for (int x = 0; x < width(); x += FImage.width())
            p.drawImage(x, y, tile);
}
