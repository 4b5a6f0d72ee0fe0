#pragma once
// Empty child window standing in for "Relatório de Grupo de Insumo" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptRelacaoGrupoInsumosForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptRelacaoGrupoInsumosForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptRelacaoGrupoInsumosForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatório de Grupo de Insumo");
    resize(640, 420);
  }
};

inline QPointer<TRptRelacaoGrupoInsumosForm> RptRelacaoGrupoInsumosForm;
