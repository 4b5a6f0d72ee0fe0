#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

enum TSIMPictureMode { tmFaded, tmTransparent, tmNormal };

// Tiles a picture over its whole area: as it is (tmNormal), with one colour
// left out (tmTransparent), or as a silhouette in FadeColor on the parent's
// background (tmFaded). The title band of every child window uses it.
class TSIMPicture : public QWidget
{
    Q_OBJECT
public:
    explicit TSIMPicture(QWidget *parent = nullptr);

    const QImage &Image() const { return FInternalImage; }
    // A null image keeps the source but draws nothing.
    void SetImage(const QImage &image);

    QColor TranColor() const { return FTranColor; }
    void SetTranColor(const QColor &color);
    QColor FadeColor() const { return FFadeColor; }
    void SetFadeColor(const QColor &color);

    TSIMPictureMode TileMode() const { return FMode; }
    void SetTileMode(TSIMPictureMode mode);
    bool Transparent() const { return FMode == tmTransparent; }
    void SetTransparent(bool value);
    bool Faded() const { return FMode == tmFaded; }
    void SetFaded(bool value);

    // The picture drawn in each tile (for tests and the title band).
    const QImage &PreparedImage() const { return FImage; }
    // How many times the picture was prepared.
    int PreparationCount() const { return FPreparations; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PictureChanged();

    QImage FImage;         // what is drawn
    QImage FInternalImage; // the source
    TSIMPictureMode FMode = tmFaded;
    QColor FTranColor;
    QColor FFadeColor;
    int FPreparations = 0;
};
