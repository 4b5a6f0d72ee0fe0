#pragma once
// Empty child window standing in for "Modelo de Encargo Social Mensalista" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TEncargoSocial2Form : public TChildForm {
  Q_OBJECT
public:
  explicit TEncargoSocial2Form(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("EncargoSocial2Form"));
    kvFormIntegrator->Titulo = QStringLiteral("Modelo de Encargo Social Mensalista");
    resize(640, 420);
  }
};

inline QPointer<TEncargoSocial2Form> EncargoSocial2Form;
