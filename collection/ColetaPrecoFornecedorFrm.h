#pragma once
// Empty child window standing in for "Coleta de Preços por Fornecedor (Manual)" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TColetaPrecoFornecedorForm : public TChildForm {
  Q_OBJECT
public:
  explicit TColetaPrecoFornecedorForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("ColetaPrecoFornecedorForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Coleta de Preços por Fornecedor (Manual)");
    resize(640, 420);
  }
};

inline QPointer<TColetaPrecoFornecedorForm> ColetaPrecoFornecedorForm;
