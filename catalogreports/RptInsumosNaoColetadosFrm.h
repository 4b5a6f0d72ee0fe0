#pragma once
// Empty child window standing in for "Insumos não Coletados" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptInsumosNaoColetadosForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptInsumosNaoColetadosForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptInsumosNaoColetadosForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Insumos não Coletados");
    resize(640, 420);
  }
};

inline QPointer<TRptInsumosNaoColetadosForm> RptInsumosNaoColetadosForm;
