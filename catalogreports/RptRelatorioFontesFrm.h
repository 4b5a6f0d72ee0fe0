#pragma once
// Empty child window standing in for "Relatório de Fontes" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptRelatorioFontesForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptRelatorioFontesForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptRelatorioFontesForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatório de Fontes");
    resize(640, 420);
  }
};

inline QPointer<TRptRelatorioFontesForm> RptRelatorioFontesForm;
