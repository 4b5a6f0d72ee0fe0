#pragma once
// Empty child window standing in for "Análise da Coleta" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TFechamentoColetaForm : public TChildForm {
  Q_OBJECT
public:
  explicit TFechamentoColetaForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("FechamentoColetaForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Análise da Coleta");
    resize(640, 420);
  }
};

inline QPointer<TFechamentoColetaForm> FechamentoColetaForm;
