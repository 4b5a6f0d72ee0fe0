#pragma once
// Empty child window standing in for "Indice" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TIndiceForm : public TChildForm {
  Q_OBJECT
public:
  explicit TIndiceForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("IndiceForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Indice");
    resize(640, 420);
  }
};

inline QPointer<TIndiceForm> IndiceForm;
