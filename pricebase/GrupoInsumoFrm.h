#pragma once
// Empty child window standing in for "Grupo de Insumo" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TGrupoInsumoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TGrupoInsumoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("GrupoInsumoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Grupo de Insumo");
    resize(640, 420);
  }
};

inline QPointer<TGrupoInsumoForm> GrupoInsumoForm;
