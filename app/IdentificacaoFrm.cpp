/*
 * The login dialog: a fixed 801x602 window with a translucent panel of user, password and server
 * edits at its bottom right, drawn over a gradient and the centred login picture. The constructor
 * fills the server and the last user from the configuration and loads the picture; showEvent then
 * puts the focus on the first field that still needs typing. btnOKClick only checks that user and
 * password are not blank before accepting, so the caller reads the edits after exec returns.
 */
#include "app/IdentificacaoFrm.h"

#include "app/ArquivosPrograma.h"
#include "app/EstiloSenha.h"
#include "app/ImagensFundo.h"
#include "framework/Configuracao.h"
#include "framework/Rotinas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TIdentificacaoForm::TIdentificacaoForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("IdentificacaoForm"));
  setWindowTitle(QStringLiteral("ZELM - Sistema de Orçamento de Obras de Tarvena"));
  setFixedSize(801, 602);

  edtUser = new QLineEdit(this);
  edtUser->setObjectName(QStringLiteral("edtUser"));
  edtPassword = new QLineEdit(this);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  EditaSenhaComCerquilha(edtPassword);
  edtServer = new QLineEdit(this);
  edtServer->setObjectName(QStringLiteral("edtServer"));
  // Click focus only: Tab moves between user, password and the buttons, and the server field is
  // reached only with the mouse.
  edtServer->setFocusPolicy(Qt::ClickFocus);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCanelar = new QPushButton(QStringLiteral("Cancela"), this);
  btnCanelar->setObjectName(QStringLiteral("btnCanelar"));
  // With Cancela not auto-default, Enter presses OK from any edit and even while Cancela has the
  // focus.
  btnCanelar->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, &TIdentificacaoForm::btnOKClick);
  connect(btnCanelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* painel = new QWidget(this);
  painel->setObjectName(QStringLiteral("pnlLogin"));
  // A plain QWidget draws its style-sheet background and border only with this attribute.
  painel->setAttribute(Qt::WA_StyledBackground);
  painel->setStyleSheet(QStringLiteral(
      "#pnlLogin { background: rgba(255,255,255,215); border: 1px solid #8aa4c8; "
      "border-radius: 6px; }"));
  auto* grade = new QGridLayout(painel);
  grade->addWidget(new QLabel(QStringLiteral("Usuário"), painel), 0, 0);
  grade->addWidget(edtUser, 0, 1);
  grade->addWidget(new QLabel(QStringLiteral("Senha"), painel), 1, 0);
  grade->addWidget(edtPassword, 1, 1);
  grade->addWidget(new QLabel(QStringLiteral("Servidor"), painel), 2, 0);
  grade->addWidget(edtServer, 2, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCanelar);
  grade->addLayout(botoes, 3, 0, 1, 2);
  painel->setFixedWidth(330);

  // The stretch above the panel row and the one left of the panel push it to the bottom-right
  // corner, 24 pixels in from the right and bottom edges.
  auto* raiz = new QVBoxLayout(this);
  raiz->addStretch();
  auto* linha = new QHBoxLayout;
  linha->addStretch();
  linha->addWidget(painel);
  linha->addSpacing(24);
  raiz->addLayout(linha);
  raiz->addSpacing(24);

  const QString servidor = Configuracao::LeServidor(QString());
  // An empty saved server falls back to this computer's name in upper case.
  edtServer->setText(servidor.isEmpty() ? NomeComputador().toUpper() : servidor);
  edtUser->setText(Configuracao::LeUltimoAcesso());
  // Imagem stays null when the picture file is missing or damaged, and paintEvent then draws only
  // the gradient.
  Imagem = CarregaImagensFundo(ArquivoImagensFundo(ArquivoPrograma())).Login;
}

void TIdentificacaoForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A remembered user name sends the focus straight to the password.
  if (edtUser->text().isEmpty())
    edtUser->setFocus();
  else
    edtPassword->setFocus();
}

void TIdentificacaoForm::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  QLinearGradient fundo(0, 0, 0, height());
  fundo.setColorAt(0, QColor(0xdc, 0xe6, 0xf2));
  fundo.setColorAt(1, QColor(0x7f, 0x9c, 0xc4));
  p.fillRect(rect(), fundo);
  if (!Imagem.isNull())
    p.drawImage(QPoint((width() - Imagem.width()) / 2, (height() - Imagem.height()) / 2), Imagem);
}

void TIdentificacaoForm::btnOKClick()
{
  // Blank-only text is refused, but accept leaves the untrimmed text in the edits for the caller.
  if (edtUser->text().trimmed().isEmpty()) {
    ExibeMensagem(edtUser, QStringLiteral("Favor informar a chave do usuário que deseja acessar o ZELM."),
                  mtWarning, mbOK);
    edtUser->setFocus();
    return;
  }
  if (edtPassword->text().trimmed().isEmpty()) {
    ExibeMensagem(edtPassword, QStringLiteral("Favor informar a senha para o usuário acima."),
                  mtWarning, mbOK);
    edtPassword->setFocus();
    return;
  }
  accept();
}
