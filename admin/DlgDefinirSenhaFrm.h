#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Definir Senha": the new password typed twice. It closes with OK only when
// both are typed and equal.
class TDlgDefinirSenhaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgDefinirSenhaForm(QWidget *parent = nullptr);

    QLineEdit *Password = nullptr;
    QLineEdit *RePassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

public slots:
    void btnOKClick();
};
