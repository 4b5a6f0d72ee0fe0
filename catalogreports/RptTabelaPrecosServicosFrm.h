#pragma once
// Empty child window standing in for "Tabela de Preço de Serviços" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptTabelaPrecosServicosForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptTabelaPrecosServicosForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptTabelaPrecosServicosForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Tabela de Preço de Serviços");
    resize(640, 420);
  }
};

inline QPointer<TRptTabelaPrecosServicosForm> RptTabelaPrecosServicosForm;
