#pragma once
// The login dialog: user, password and application server.

#include <QDialog>
#include <QImage>

class QLineEdit;
class QPushButton;

class TIdentificacaoForm : public QDialog {
  Q_OBJECT
public:
  explicit TIdentificacaoForm(QWidget* parent = nullptr);  // FormCreate

  QLineEdit* edtUser = nullptr;
  QLineEdit* edtPassword = nullptr;
  QLineEdit* edtServer = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCanelar = nullptr;
  QImage Imagem;  // the login picture, empty without the background file

public slots:
  void btnOKClick();

protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void paintEvent(QPaintEvent* event) override;
};
