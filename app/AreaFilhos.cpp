/*
 * Paints the child-window area's background, then tiles the chosen wallpaper from the top left
 * over the viewport. Switching wallpapers triggers a repaint only when the choice actually
 * changes.
 */
#include "app/AreaFilhos.h"

#include <QPaintEvent>
#include <QPainter>

QList<QPoint> PosicoesLadrilhos(const QSize& area, const QSize& figura)
{
  QList<QPoint> pos;
  const int w = figura.width();
  const int h = figura.height();
  if (w <= 0 || h <= 0)
    return pos;
  // Example: a 100 x 50 area and a 30 x 20 picture give 3 rows of 4 columns, 12 copies. The last
  // column starts at x 90 and runs past the edge, where painting is clipped.
  const int linhas = area.height() / h + 1;
  const int colunas = area.width() / w + 1;
  pos.reserve(linhas * colunas);
  for (int r = 0; r < linhas; ++r)
    for (int c = 0; c < colunas; ++c)
      pos.append(QPoint(c * w, r * h));
  return pos;
}

TAreaFilhos::TAreaFilhos(QWidget* parent) : QMdiArea(parent)
{
  setBackground(palette().brush(QPalette::Dark));
}

void TAreaFilhos::SetPapelDeParede2(bool ligado)
{
  if (FPapelDeParede2 == ligado)
    return;
  FPapelDeParede2 = ligado;
  viewport()->update();
}

const QImage& TAreaFilhos::PapelDeParedeAtual() const
{
  return FPapelDeParede2 ? imgWallpaper2 : imgWallpaper1;
}

void TAreaFilhos::paintEvent(QPaintEvent* event)
{
  QPainter painter(viewport());
  // The background is filled here because this override replaces QMdiArea's own painting.
  painter.fillRect(event->rect(), background());
  DesenhaPapelDeParede(painter);
}

void TAreaFilhos::DesenhaPapelDeParede(QPainter& painter)
{
  const QImage& figura = PapelDeParedeAtual();
  for (const QPoint& p : PosicoesLadrilhos(viewport()->size(), figura.size()))
    painter.drawImage(p, figura);
}
