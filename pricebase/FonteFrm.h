#pragma once
// Empty child window standing in for "Fonte" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TFonteForm : public TChildForm {
  Q_OBJECT
public:
  explicit TFonteForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("FonteForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Fonte");
    resize(640, 420);
  }
};

inline QPointer<TFonteForm> FonteForm;
