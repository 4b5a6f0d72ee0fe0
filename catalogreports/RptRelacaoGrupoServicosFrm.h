#pragma once
// Empty child window standing in for "Relatório de Grupo de Serviço" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptRelacaoGrupoServicosForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptRelacaoGrupoServicosForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptRelacaoGrupoServicosForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatório de Grupo de Serviço");
    resize(640, 420);
  }
};

inline QPointer<TRptRelacaoGrupoServicosForm> RptRelacaoGrupoServicosForm;
