/*
 * Renders fixed pictures with Qt's painter into fresh RGB32 images. The login picture layers a
 * vertical sky gradient, a row of buildings, a tower crane and two lines of title text with a drop
 * shadow. The two wallpapers share one square tile drawing, a grid with a small house, and differ
 * only in their three colours. Tela supplies the white canvas for every picture.
 */
#include "tools/DesenhoImagens.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A row of buildings along the bottom of the picture, left to right.
void DesenhaCidade(QPainter& p, int largura, int base, const QColor& cor)
{
  struct Predio { int x, w, h; };
  // The entries are sorted by x, so the loop can stop at the first building that starts past the
  // width.
  const Predio predios[] = {{10, 60, 110}, {75, 45, 170}, {125, 70, 130}, {200, 40, 200},
                            {245, 80, 150}, {330, 55, 230}, {390, 65, 120}, {460, 50, 180},
                            {515, 75, 140}, {595, 45, 210}, {645, 70, 160}, {720, 35, 100}};
  p.setPen(Qt::NoPen);
  for (const Predio& pr : predios) {
    if (pr.x > largura)
      break;
    p.setBrush(cor);
    p.drawRect(pr.x, base - pr.h, pr.w, pr.h);
    // Windows in a grid.
    p.setBrush(cor.lighter(160));
    // Windows start 12 px below the roof every 18 px and 8 px from the left every 14 px; e.g. {10,
    // 60, 110} on base 330 gets rows at y 232 to 304 and columns at x 18, 32, 46, i.e. 5 × 3
    // windows.
    for (int y = base - pr.h + 12; y < base - 14; y += 18)
      for (int x = pr.x + 8; x < pr.x + pr.w - 10; x += 14)
        p.drawRect(x, y, 6, 9);
  }
}

// A tower crane with its jib over the city.
void DesenhaGuindaste(QPainter& p, int x, int base, int altura, const QColor& cor)
{
  p.setPen(QPen(cor, 3));
  // The mast is two uprights 14 px apart, braced with a cross every 16 px.
  p.drawLine(x, base, x, base - altura);
  p.drawLine(x + 14, base, x + 14, base - altura);
  for (int y = base; y > base - altura; y -= 16) {
    p.drawLine(x, y, x + 14, y - 16);
    p.drawLine(x + 14, y, x, y - 16);
  }
  const int topo = base - altura;
  // The jib runs from 70 px left of the mast to 190 px right of it, as a zig-zag lattice between
  // two chords, with two ties from a peak 40 px above.
  p.drawLine(x - 70, topo, x + 190, topo);
  p.drawLine(x - 70, topo + 12, x + 190, topo + 12);
  for (int xi = x - 70; xi < x + 190; xi += 16)
    p.drawLine(xi, topo + 12, xi + 8, topo);
  p.drawLine(x + 7, topo - 40, x - 70, topo);
  p.drawLine(x + 7, topo - 40, x + 190, topo);
  p.setPen(QPen(cor, 1.5));
  // The hook line hangs 90 px from the jib, 160 px right of the mast, with a block at its end.
  p.drawLine(x + 160, topo + 12, x + 160, topo + 90);
  p.setBrush(cor);
  p.drawRect(x + 150, topo + 90, 20, 14);
}

QImage Tela(int w, int h)
{
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// A square tile: a blueprint grid with a small house in the middle, so the
// tiles repeat seamlessly.
QImage Ladrilho(const QColor& fundo, const QColor& linha, const QColor& destaque)
{
  const int lado = 160;
  QImage img = Tela(lado, lado);
  QPainter p(&img);
  p.fillRect(img.rect(), fundo);
  p.setPen(QPen(linha, 1));
  // Lines fall at 0, 20, …, 140 and never at 160, so the next tile's line at 0 completes the grid.
  for (int i = 0; i < lado; i += 20) {
    p.drawLine(i, 0, i, lado);
    p.drawLine(0, i, lado, i);
  }
  // Only the top and left edges are redrawn darker, giving one darker line every 160 px when
  // tiled.
  p.setPen(QPen(linha.darker(115), 1));
  p.drawLine(0, 0, lado, 0);
  p.drawLine(0, 0, 0, lado);
  // Antialiasing is switched on only after the grid, so the grid lines are drawn without it.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(destaque, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(60, 80, 40, 34);
  // The roof spans x 54 to 106, overhanging the 60–100 body by 6 px on each side.
  const QPointF telhado[] = {{54, 82}, {80, 58}, {106, 82}};
  p.drawPolyline(telhado, 3);
  p.drawRect(74, 96, 12, 18);
  return img;
}

}  // namespace

QImage DesenhaImagemLogin()
{
  const int w = 720, h = 330;
  QImage img = Tela(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ceu(0, 0, 0, h);
  ceu.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
  ceu.setColorAt(0.7, QColor(0x8e, 0xb4, 0xe3));
  ceu.setColorAt(1, QColor(0xdc, 0xe6, 0xf2));
  p.fillRect(img.rect(), ceu);
  DesenhaCidade(p, w, h, QColor(0x2b, 0x3a, 0x55));
  // The crane stands 60 px above the bottom edge, so its jib lies at y 330 − 60 − 200 = 70.
  DesenhaGuindaste(p, 470, h - 60, 200, QColor(0xf2, 0xa9, 0x00));

  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  f.setPixelSize(64);
  p.setFont(f);
  // The translucent shadow is drawn first, 3 px right and down, so the white title painted next
  // sits on top of it.
  p.setPen(QColor(0, 0, 0, 90));
  p.drawText(QRect(33, 23, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZELM"));
  p.setPen(Qt::white);
  p.drawText(QRect(30, 20, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZELM"));
  f.setPixelSize(18);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(32, 96, 600, 28), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Sistema de Orçamento de Obras de Tarvena"));
  return img;
}

QImage DesenhaWallpaper1()
{
  return Ladrilho(QColor(0xe8, 0xee, 0xf5), QColor(0xd3, 0xdd, 0xea), QColor(0xa9, 0xbc, 0xd6));
}

QImage DesenhaWallpaper2()
{
  return Ladrilho(QColor(0xf5, 0xee, 0xe3), QColor(0xea, 0xdc, 0xc8), QColor(0xd6, 0xb8, 0x8f));
}
