#pragma once
// Empty child window standing in for "Manutenção do Canteiro" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TAdminLocal02Form : public TChildForm {
  Q_OBJECT
public:
  explicit TAdminLocal02Form(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("AdminLocal02Form"));
    kvFormIntegrator->Titulo = QStringLiteral("Manutenção do Canteiro");
    resize(640, 420);
  }
};

inline QPointer<TAdminLocal02Form> AdminLocal02Form;
