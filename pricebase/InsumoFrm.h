#pragma once
// Empty child window standing in for "Insumos" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TInsumoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TInsumoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("InsumoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Insumos");
    resize(640, 420);
  }
  // Search mode chosen by the menu entry that opened the window.
  void InitFind(int modo) { Q_UNUSED(modo); }

};

inline QPointer<TInsumoForm> InsumoForm;
