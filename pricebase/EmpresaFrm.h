#pragma once
// Empty child window standing in for "Empreendedor" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TEmpresaForm : public TChildForm {
  Q_OBJECT
public:
  explicit TEmpresaForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("EmpresaForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Empreendedor");
    resize(640, 420);
  }
};

inline QPointer<TEmpresaForm> EmpresaForm;
