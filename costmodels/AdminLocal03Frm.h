#pragma once
// Empty child window standing in for "Equipamentos de Apoio à Produção" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TAdminLocal03Form : public TChildForm {
  Q_OBJECT
public:
  explicit TAdminLocal03Form(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("AdminLocal03Form"));
    kvFormIntegrator->Titulo = QStringLiteral("Equipamentos de Apoio à Produção");
    resize(640, 420);
  }
};

inline QPointer<TAdminLocal03Form> AdminLocal03Form;
