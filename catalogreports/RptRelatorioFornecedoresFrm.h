#pragma once
// Empty child window standing in for "Relatório de Fornecedores" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptRelatorioFornecedoresForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptRelatorioFornecedoresForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptRelatorioFornecedoresForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatório de Fornecedores");
    resize(640, 420);
  }
};

inline QPointer<TRptRelatorioFornecedoresForm> RptRelatorioFornecedoresForm;
