#pragma once
// Empty child window standing in for "Relação Fornecedor/Insumo" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRelFornInsuForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRelFornInsuForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RelFornInsuForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relação Fornecedor/Insumo");
    resize(640, 420);
  }
};

inline QPointer<TRelFornInsuForm> RelFornInsuForm;
