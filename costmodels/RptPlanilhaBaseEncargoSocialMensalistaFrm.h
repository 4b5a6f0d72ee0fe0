#pragma once
// Empty child window standing in for "Modelo de Encargos Sociais Mensalistas" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptPlanilhaBaseEncargoSocialMensalistaForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptPlanilhaBaseEncargoSocialMensalistaForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptPlanilhaBaseEncargoSocialMensalistaForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Modelo de Encargos Sociais Mensalistas");
    resize(640, 420);
  }
};

inline QPointer<TRptPlanilhaBaseEncargoSocialMensalistaForm> RptPlanilhaBaseEncargoSocialMensalistaForm;
