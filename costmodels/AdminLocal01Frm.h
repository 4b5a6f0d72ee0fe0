#pragma once
// Empty child window standing in for "Equipe Dirigente" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TAdminLocal01Form : public TChildForm {
  Q_OBJECT
public:
  explicit TAdminLocal01Form(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("AdminLocal01Form"));
    kvFormIntegrator->Titulo = QStringLiteral("Equipe Dirigente");
    resize(640, 420);
  }
};

inline QPointer<TAdminLocal01Form> AdminLocal01Form;
