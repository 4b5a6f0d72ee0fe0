#pragma once
// Empty child window standing in for "Reabilitação de Serviços" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TReabilitacaoServicoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TReabilitacaoServicoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("ReabilitacaoServicoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Reabilitação de Serviços");
    resize(640, 420);
  }
};

inline QPointer<TReabilitacaoServicoForm> ReabilitacaoServicoForm;
