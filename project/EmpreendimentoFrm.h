#pragma once
// Empty child window standing in for "Empreendimento" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TEmpreendimentoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TEmpreendimentoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("EmpreendimentoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Empreendimento");
    resize(640, 420);
  }
};

inline QPointer<TEmpreendimentoForm> EmpreendimentoForm;
