#pragma once
// Empty child window standing in for "Tabela de Preço de Insumos" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptTabelaPrecosInsumoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptTabelaPrecosInsumoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptTabelaPrecosInsumoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Tabela de Preço de Insumos");
    resize(640, 420);
  }
};

inline QPointer<TRptTabelaPrecosInsumoForm> RptTabelaPrecosInsumoForm;
