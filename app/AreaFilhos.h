#pragma once
// The main window's client area: holds the child windows and tiles one of
// two wallpapers behind them.

#include <QImage>
#include <QList>
#include <QMdiArea>
#include <QPoint>

// Where the copies of a w x h picture go to cover an area: (area height div h
// + 1) rows of (area width div w + 1) columns from the top left corner; none
// for an empty picture.
QList<QPoint> PosicoesLadrilhos(const QSize& area, const QSize& figura);

class TAreaFilhos : public QMdiArea {
  Q_OBJECT
public:
  explicit TAreaFilhos(QWidget* parent = nullptr);

  QImage imgWallpaper1;
  QImage imgWallpaper2;

  // false draws wallpaper 1, true wallpaper 2.
  bool PapelDeParede2() const { return FPapelDeParede2; }
  void SetPapelDeParede2(bool ligado);

  const QImage& PapelDeParedeAtual() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void DesenhaPapelDeParede(QPainter& painter);
  bool FPapelDeParede2 = false;
};
