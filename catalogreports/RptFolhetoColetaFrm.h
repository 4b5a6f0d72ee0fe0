#pragma once
// Empty child window standing in for "Folheto p/ Coleta de Preços" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TRptFolhetoColetaForm : public TChildForm {
  Q_OBJECT
public:
  explicit TRptFolhetoColetaForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("RptFolhetoColetaForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Folheto p/ Coleta de Preços");
    resize(640, 420);
  }
};

inline QPointer<TRptFolhetoColetaForm> RptFolhetoColetaForm;
