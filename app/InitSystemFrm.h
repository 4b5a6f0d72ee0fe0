#pragma once
// The first-run set-up dialog: the installation's own price source and the
// administrator's password.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TInitSystemForm : public QDialog {
  Q_OBJECT
public:
  explicit TInitSystemForm(QWidget* parent = nullptr);

  QLineEdit* edtSigla = nullptr;
  QLineEdit* edtDescricao = nullptr;
  QLineEdit* edtSenha = nullptr;
  QLineEdit* edtNovaSenha = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCanelar = nullptr;

public slots:
  void btnOKClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown / FormKeyPress
};
