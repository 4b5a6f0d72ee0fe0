#pragma once
// The server dialog of the first run on a client machine.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TIdentificacao2Form : public QDialog {
  Q_OBJECT
public:
  explicit TIdentificacao2Form(QWidget* parent = nullptr);

  QLineEdit* edtServer = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCanelar = nullptr;

public slots:
  void btnOKClick();
};
