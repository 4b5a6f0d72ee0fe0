#pragma once
// Empty child window standing in for "Alocação Múltipla de Insumos/Fornecedores" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TAlocInsumoFornecedorForm : public TChildForm {
  Q_OBJECT
public:
  explicit TAlocInsumoFornecedorForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("AlocInsumoFornecedorForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Alocação Múltipla de Insumos/Fornecedores");
    resize(640, 420);
  }
};

inline QPointer<TAlocInsumoFornecedorForm> AlocInsumoFornecedorForm;
