#pragma once
// Empty child window standing in for "Relatório de Composições" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptRelacaoComposicoesFonteForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptRelacaoComposicoesFonteForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptRelacaoComposicoesFonteForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Relatório de Composições");
    resize(640, 420);
  }
};

inline QPointer<TRptRelacaoComposicoesFonteForm> RptRelacaoComposicoesFonteForm;
