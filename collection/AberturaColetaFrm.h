#pragma once
// Empty child window standing in for "Abertura" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TAberturaColetaForm : public TChildForm {
  Q_OBJECT
public:
  explicit TAberturaColetaForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("AberturaColetaForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Abertura");
    resize(640, 420);
  }
};

inline QPointer<TAberturaColetaForm> AberturaColetaForm;
