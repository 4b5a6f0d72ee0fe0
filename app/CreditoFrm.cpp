/*
 * Shows the credits dialog: a white window centred on the primary screen whose whole content is
 * one picture. The picture is redrawn at a fixed size on every paint and stretched to the window.
 * Any key press closes the dialog.
 */
#include "app/CreditoFrm.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

TCreditoForm::TCreditoForm(const QString& versao, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("CreditoForm"));
  setWindowTitle(QStringLiteral("ZELM ") + versao);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                 | Qt::WindowCloseButtonHint);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  resize(560, 360);
  // Centres the window by moving its centre to the centre of the screen's usable area. With no
  // primary screen it stays where it is.
  if (const QScreen* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - rect().center());
}

void TCreditoForm::keyPressEvent(QKeyEvent*)
{
  close();
}

void TCreditoForm::paintEvent(QPaintEvent*)
{
  // Drawn on a fixed canvas and stretched over the window, as a picture is.
  QImage figura(560, 360, QImage::Format_RGB32);
  figura.fill(Qt::white);
  {
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient faixa(0, 0, 560, 0);
    faixa.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    faixa.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(0, 0, 560, 110, faixa);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(54);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 560, 110), Qt::AlignCenter, QStringLiteral("ZELM"));
    f.setPixelSize(18);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    p.drawText(QRect(0, 130, 560, 30), Qt::AlignCenter,
               QStringLiteral("Orçamento do Estado de Tarvena"));
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(QRect(0, 180, 560, 100), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Sistema de Orçamento de Obras Públicas\n"
                              "Base de preços de referência, composições e empreendimentos"));
    // The bottom line repeats the caption, so the version passed to the constructor shows in the
    // picture too.
    p.drawText(QRect(0, 310, 560, 30), Qt::AlignCenter, windowTitle());
  }
  QPainter p(this);
  // Drawing into rect() scales the picture to the current size, maximized included, without
  // keeping its proportions.
  p.drawImage(rect(), figura);
}
