#pragma once
// Empty modal window standing in for "Atualização da Base de Dados" until
// that window is built.

#include <QDialog>
#include <QPointer>

class TAtualizacaoBaseDadosForm : public QDialog {
  Q_OBJECT
public:
  explicit TAtualizacaoBaseDadosForm(QWidget* parent = nullptr) : QDialog(parent)
  {
    setObjectName(QStringLiteral("AtualizacaoBaseDadosForm"));
    setWindowTitle(QStringLiteral("Atualização da Base de Dados"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 360);
  }
};

inline QPointer<TAtualizacaoBaseDadosForm> AtualizacaoBaseDadosForm;
