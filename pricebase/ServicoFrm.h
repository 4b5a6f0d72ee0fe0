#pragma once
// Empty child window standing in for "Serviços" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TServicoForm : public TChildForm {
  Q_OBJECT
public:
  explicit TServicoForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("ServicoForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Serviços");
    resize(640, 420);
  }
  // Search mode chosen by the menu entry that opened the window.
  void InitFind(int modo) { Q_UNUSED(modo); }

};

inline QPointer<TServicoForm> ServicoForm;
