/*
 * Builds the modal "Definir Senha" dialog, with two masked fields and OK/Cancelar. OK checks the
 * pair with VerificaSenhas and closes with accept only when there is no problem. Otherwise it
 * shows the matching message and keeps the dialog open.
 */
#include "admin/DlgDefinirSenhaFrm.h"

#include "admin/RegrasUsuario.h"
#include "framework/Rotinas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDlgDefinirSenhaForm::TDlgDefinirSenhaForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgDefinirSenhaForm"));
    setWindowTitle(QStringLiteral("Definir Senha"));
    setModal(true);
    // Both fields are masked and capped at TamanhoMaximoSenha characters.
    auto campo = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(TamanhoMaximoSenha);
        return e;
    };
    Password = campo("Password");
    RePassword = campo("RePassword");
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter runs the check through OK. Cancelar is not auto-default, so it never takes Enter.
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TDlgDefinirSenhaForm::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Digite sua senha:"), Password);
    campos->addRow(QStringLiteral("Redigite sua senha:"), RePassword);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto *raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    // The size is fixed at the layout's hint, at least 320 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TDlgDefinirSenhaForm::btnOKClick()
{
    const ProblemaSenha problema = VerificaSenhas(Password->text(), RePassword->text());
    if (problema == ProblemaSenha::Nenhum) {
        accept();
        return;
    }
    // A missing password sends focus to the first field. Any other problem sends it to the
    // confirmation field.
    QLineEdit *foco = problema == ProblemaSenha::FaltaSenha ? Password : RePassword;
    ExibeMensagem(foco, MensagemSenha(problema), mtWarning, mbOK);
    foco->setFocus();
}
