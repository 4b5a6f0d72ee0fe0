#pragma once
// Empty child window standing in for "Modelo de Encargos Sociais Horistas" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptPlanilhaBaseEncargoSocialForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptPlanilhaBaseEncargoSocialForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptPlanilhaBaseEncargoSocialForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Modelo de Encargos Sociais Horistas");
    resize(640, 420);
  }
};

inline QPointer<TRptPlanilhaBaseEncargoSocialForm> RptPlanilhaBaseEncargoSocialForm;
