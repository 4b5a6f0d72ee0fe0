#pragma once
// Empty child window standing in for "Relatórios do Empreendimento" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptEmpreendimentoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptEmpreendimentoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptEmpreendimentoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatórios do Empreendimento");
    resize(640, 420);
  }
};

inline QPointer<TRptEmpreendimentoForm> RptEmpreendimentoForm;
