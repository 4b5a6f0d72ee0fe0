#pragma once
// Empty child window standing in for "Modelo de Encargo Social Horista" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TEncargoSocialForm : public TChildForm {
  Q_OBJECT
public:
  explicit TEncargoSocialForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("EncargoSocialForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Modelo de Encargo Social Horista");
    resize(640, 420);
  }
};

inline QPointer<TEncargoSocialForm> EncargoSocialForm;
