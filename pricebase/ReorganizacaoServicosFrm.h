#pragma once
// Empty child window standing in for "Cálculo de Composições de Preço" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TReorganizacaoServicosForm : public TChildForm {
  Q_OBJECT
public:
  explicit TReorganizacaoServicosForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("ReorganizacaoServicosForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Cálculo de Composições de Preço");
    resize(640, 420);
  }
};

inline QPointer<TReorganizacaoServicosForm> ReorganizacaoServicosForm;
