#pragma once
// Empty child window standing in for "Relatório de Empreendedores" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptRelacaoEmpreendedoresForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptRelacaoEmpreendedoresForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptRelacaoEmpreendedoresForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatório de Empreendedores");
    resize(640, 420);
  }
};

inline QPointer<TRptRelacaoEmpreendedoresForm> RptRelacaoEmpreendedoresForm;
