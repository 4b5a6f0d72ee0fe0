/*
 * Builds the dialog that asks for the application server's name: a drawn emblem at the left, a
 * title, the labelled server edit, and OK and Cancelar buttons. OK accepts only when the edit
 * holds more than blanks; Cancelar rejects.
 */
#include "app/Identificacao2Frm.h"

#include "framework/Rotinas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The emblem at the dialog's left: a roof over a budget sheet.
QPixmap Emblema()
{
  // Drawn in code on a transparent 96 x 120 pixmap: the sheet first, then the roof overlapping its
  // top, then ruled lines at y 62, 74, 86 and 98.
  QPixmap pix(96, 120);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 3));
  p.setBrush(QColor(0xdc, 0xe6, 0xf2));
  p.drawRect(18, 46, 60, 66);
  p.setBrush(QColor(0xc0, 0x50, 0x30));
  const QPointF telhado[] = {{8, 50}, {48, 10}, {88, 50}};
  p.drawPolygon(telhado, 3);
  p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 2));
  for (int y = 62; y <= 100; y += 12)
    p.drawLine(28, y, 68, y);
  return pix;
}

}  // namespace

TIdentificacao2Form::TIdentificacao2Form(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("Identificacao2Form"));
  setWindowTitle(QStringLiteral("ZELM - Sistema de Orçamento de Obras de Tarvena"));

  auto* figura = new QLabel(this);
  figura->setPixmap(Emblema());
  auto* titulo = new QLabel(QStringLiteral("Identificação do Sistema"), this);
  QFont f = titulo->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  titulo->setFont(f);
  auto* rotulo = new QLabel(QStringLiteral("Servidor de Aplicações"), this);
  edtServer = new QLineEdit(this);
  edtServer->setObjectName(QStringLiteral("edtServer"));
  rotulo->setBuddy(edtServer);

  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // OK is the default button, so Enter in the edit triggers it; Cancelar does not become the
  // default when it has focus.
  btnOK->setDefault(true);
  btnCanelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCanelar->setObjectName(QStringLiteral("btnCanelar"));
  btnCanelar->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, &TIdentificacao2Form::btnOKClick);
  connect(btnCanelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* campos = new QVBoxLayout;
  campos->addWidget(titulo);
  campos->addSpacing(12);
  campos->addWidget(rotulo);
  campos->addWidget(edtServer);
  campos->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCanelar);
  campos->addLayout(botoes);
  auto* raiz = new QHBoxLayout(this);
  raiz->addWidget(figura, 0, Qt::AlignTop);
  raiz->addSpacing(12);
  raiz->addLayout(campos, 1);
  // The size is fixed at the layout's size hint, grown to at least 420 x 170.
  setFixedSize(sizeHint().expandedTo(QSize(420, 170)));
}

void TIdentificacao2Form::btnOKClick()
{
  // trimmed rejects a name made only of blanks as well as an empty one. The dialog then stays open
  // with focus back on the edit.
  if (edtServer->text().trimmed().isEmpty()) {
    ExibeMensagem(edtServer, QStringLiteral("Favor informar o nome do servidor de aplicações do ZELM."),
                  mtWarning, mbOK);
    edtServer->setFocus();
    return;
  }
  accept();
}
