#pragma once

#include "framework/DBGridDetalheFrm.h"

#include <QPointer>

class DBComboBox;
class DBEdit;
class QPushButton;

// "Usuários": the logins of the system with their full name, role and
// scrambled password. "zelm" and "suporte" can be neither deleted nor
// renamed, and "suporte" is never listed.
class TUsuarioForm : public TDBGridDetalheForm
{
    Q_OBJECT
public:
    explicit TUsuarioForm(QWidget *parent = nullptr);

    DBEdit *edtLogin = nullptr;
    DBEdit *edtNome = nullptr;
    DBComboBox *cbxPerfil = nullptr;
    QPushButton *btnSenha = nullptr;

    void actInserirExecute() override;
    void actAlterarExecute() override;
    void actExcluirExecute() override;
    bool actSalvarExecute() override;
    void btnSenhaClick();
};

inline QPointer<TUsuarioForm> UsuarioForm;
