#pragma once
// Empty child window standing in for "Fornecedor" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TFornecedorForm : public TChildForm {
  Q_OBJECT
public:
  explicit TFornecedorForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("FornecedorForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Fornecedor");
    resize(640, 420);
  }
};

inline QPointer<TFornecedorForm> FornecedorForm;
