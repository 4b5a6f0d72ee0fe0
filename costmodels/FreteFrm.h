#pragma once
// Empty child window standing in for "Planilha de Cálculo do Frete" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TFreteForm : public TChildForm {
  Q_OBJECT
public:
  explicit TFreteForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("FreteForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Planilha de Cálculo do Frete");
    resize(640, 420);
  }
};

inline QPointer<TFreteForm> FreteForm;
