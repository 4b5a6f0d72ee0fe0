#pragma once
// Empty child window standing in for "Alocação de Insumos em Grupos" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TAlocInsumoGrupoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TAlocInsumoGrupoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("AlocInsumoGrupoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Alocação de Insumos em Grupos");
    resize(640, 420);
  }
};

inline QPointer<TAlocInsumoGrupoForm> AlocInsumoGrupoForm;
