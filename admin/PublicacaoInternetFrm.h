#pragma once
// Empty child window standing in for "Publicar Preços p/ Internet" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TPublicacaoInternetForm : public TChildForm {
  Q_OBJECT
public:
  explicit TPublicacaoInternetForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("PublicacaoInternetForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Publicar Preços p/ Internet");
    resize(640, 420);
  }
};

inline QPointer<TPublicacaoInternetForm> PublicacaoInternetForm;
