#pragma once
// Empty child window standing in for "Reabilitação de Insumos" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TReabilitacaoInsumoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TReabilitacaoInsumoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("ReabilitacaoInsumoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Reabilitação de Insumos");
    resize(640, 420);
  }
};

inline QPointer<TReabilitacaoInsumoForm> ReabilitacaoInsumoForm;
