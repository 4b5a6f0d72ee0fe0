#pragma once
// Empty child window standing in for "Grupo de Serviço" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TGrupoServicoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TGrupoServicoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("GrupoServicoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Grupo de Serviço");
    resize(640, 420);
  }
};

inline QPointer<TGrupoServicoForm> GrupoServicoForm;
