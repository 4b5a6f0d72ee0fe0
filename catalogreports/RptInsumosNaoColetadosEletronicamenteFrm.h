#pragma once
// Empty child window standing in for "Insumos não Alocados Eletronicamente" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptInsumosNaoColetadosEletronicamenteForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptInsumosNaoColetadosEletronicamenteForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptInsumosNaoColetadosEletronicamenteForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Insumos não Alocados Eletronicamente");
    resize(640, 420);
  }
};

inline QPointer<TRptInsumosNaoColetadosEletronicamenteForm> RptInsumosNaoColetadosEletronicamenteForm;
