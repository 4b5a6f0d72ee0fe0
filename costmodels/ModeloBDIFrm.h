#pragma once
// Empty child window standing in for "Modelo de B.D.I." until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TBDIForm : public TChildForm {
  Q_OBJECT
public:
  explicit TBDIForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("BDIForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Modelo de B.D.I.");
    resize(640, 420);
  }
};

inline QPointer<TBDIForm> BDIForm;
