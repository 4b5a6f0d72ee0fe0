#pragma once
// Empty child window standing in for "Modelo de Administração Local" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptPlanilhaAdmLocalForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptPlanilhaAdmLocalForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptPlanilhaAdmLocalForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Modelo de Administração Local");
    resize(640, 420);
  }
};

inline QPointer<TRptPlanilhaAdmLocalForm> RptPlanilhaAdmLocalForm;
