/*
 * The first-run set-up dialog: the abbreviation and description of the installation's own data
 * source and the administrator's password typed twice. btnOKClick checks the fields in a fixed
 * order, shows one warning for the first failure and focuses that field, and accepts only when
 * every check passes, leaving the values in the public edits. keyPressEvent turns Enter in an edit
 * into a move to the next control, so Enter presses a button only while that button has the focus.
 */
#include "app/InitSystemFrm.h"

#include "app/EstiloSenha.h"
#include "framework/Rotinas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInitSystemForm::TInitSystemForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("InitSystemForm"));
  setWindowTitle(QStringLiteral("ZELM"));
  // Only a title and a close button: no help or resize buttons on the frame.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                 | Qt::WindowCloseButtonHint);

  auto* titulo = new QLabel(QStringLiteral("Inicialização do Sistema"), this);
  titulo->setObjectName(QStringLiteral("lblTitulo"));
  titulo->setStyleSheet(QStringLiteral(
      "QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e79, stop:1 "
      "#5b9bd5); color: white; font-size: 15px; font-weight: bold; padding: 10px; }"));

  edtSigla = new QLineEdit(this);
  edtSigla->setObjectName(QStringLiteral("edtSigla"));
  edtSigla->setMaxLength(8);
  // textEdited fires for typing and pasting but not for setText, so the upper-casing does not call
  // itself again; the cursor is put back because setText moves it to the end.
  connect(edtSigla, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = edtSigla->cursorPosition();
    edtSigla->setText(t.toUpper());
    edtSigla->setCursorPosition(pos);
  });
  edtDescricao = new QLineEdit(this);
  edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
  edtDescricao->setMaxLength(50);
  edtSenha = new QLineEdit(this);
  edtSenha->setObjectName(QStringLiteral("edtSenha"));
  EditaSenhaComCerquilha(edtSenha);
  edtNovaSenha = new QLineEdit(this);
  edtNovaSenha->setObjectName(QStringLiteral("edtNovaSenha"));
  EditaSenhaComCerquilha(edtNovaSenha);

  auto* campos = new QFormLayout;
  // The buddy lets each label's & mnemonic, such as Alt+S, put the focus in its field.
  auto rotulo = [this](const QString& texto, QWidget* campo) {
    auto* l = new QLabel(texto, this);
    l->setBuddy(campo);
    return l;
  };
  campos->addRow(rotulo(QStringLiteral("&Sigla da Fonte"), edtSigla), edtSigla);
  campos->addRow(rotulo(QStringLiteral("&Descrição da Fonte"), edtDescricao), edtDescricao);
  campos->addRow(rotulo(QStringLiteral("&Senha do Administrador"), edtSenha), edtSenha);
  campos->addRow(rotulo(QStringLiteral("&Confirmar a Senha do Administrador"), edtNovaSenha),
                 edtNovaSenha);

  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Enter on a focused button presses it; in an edit it moves on.
  btnOK->setAutoDefault(true);
  btnCanelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCanelar->setObjectName(QStringLiteral("btnCanelar"));
  // Both buttons auto-default, so whichever button has the focus takes the Enter that
  // keyPressEvent passes on.
  btnCanelar->setAutoDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TInitSystemForm::btnOKClick);
  connect(btnCanelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCanelar);

  auto* corpo = new QVBoxLayout;
  corpo->setContentsMargins(16, 12, 16, 12);
  corpo->addLayout(campos);
  corpo->addSpacing(8);
  corpo->addLayout(botoes);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->addWidget(titulo);
  raiz->addLayout(corpo);
  setMinimumWidth(460);
  // The height comes from the layout's size hint and the width is at least 460; the dialog then
  // cannot be resized.
  setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

void TInitSystemForm::btnOKClick()
{
  // recusa returns void, so each "return recusa(...)" warns, focuses the field and ends the slot.
  auto recusa = [](QLineEdit* campo, const QString& mensagem) {
    ExibeMensagem(campo, mensagem, mtWarning, mbOK);
    campo->setFocus();
  };
  const QString sigla = edtSigla->text().trimmed();
  if (sigla.isEmpty())
    return recusa(edtSigla, QStringLiteral("Favor informar a sigla para a fonte de dados que você "
                                           "deseja manter."));
  if (edtDescricao->text().trimmed().isEmpty())
    return recusa(edtDescricao, QStringLiteral("Favor informar a descrição para a fonte de dados "
                                               "que você deseja manter."));
  if (edtSenha->text().trimmed().isEmpty())
    return recusa(edtSenha,
                  QStringLiteral("Favor informar a nova senha para o administrador do ZELM."));
  if (edtNovaSenha->text().trimmed().isEmpty())
    return recusa(edtNovaSenha,
                  QStringLiteral("Favor confirmar a nova senha para o administrador do ZELM."));
  // The reserved names are compared case-sensitively against the trimmed text, which relies on the
  // upper-casing of typed text; the emptiness checks run first, so a blank field is reported
  // before a reserved name.
  if (sigla == QLatin1String("MIRGA") || sigla == QLatin1String("PLOX")
      || sigla == QLatin1String("ZELM"))
    return recusa(edtSigla, QStringLiteral("Favor informar outra sigla para a fonte de dados que "
                                           "você deseja manter, pois esta fonte é reservada ao "
                                           "sistema."));
  // The raw texts are compared: "abc" and "abc " differ, while a password of spaces only was
  // already refused above.
  if (edtSenha->text() != edtNovaSenha->text())
    return recusa(edtSenha,
                  QStringLiteral("As senhas informadas não conferem, favor redigitar as senha."));
  accept();
}

void TInitSystemForm::keyPressEvent(QKeyEvent* event)
{
  // Enter moves to the next control, silently.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
      && !qobject_cast<QPushButton*>(focusWidget())) {
    focusNextChild();
    return;
  }
  // Other keys, Escape among them (it rejects), get the dialog's usual handling.
  QDialog::keyPressEvent(event);
}
