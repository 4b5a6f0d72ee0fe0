#pragma once
// Empty child window standing in for "Especificação" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TEspecificacaoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TEspecificacaoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("EspecificacaoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Especificação");
    resize(640, 420);
  }
};

inline QPointer<TEspecificacaoForm> EspecificacaoForm;
