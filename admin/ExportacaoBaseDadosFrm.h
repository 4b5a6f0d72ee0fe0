#pragma once
// Empty child window standing in for "Exportação da Base de Dados" until that window is built.

#include "framework/ChildFrm.h"

#include <QPointer>

class TExportacaoBaseDadosForm : public TChildForm {
  Q_OBJECT
public:
  explicit TExportacaoBaseDadosForm(QWidget* parent = nullptr) : TChildForm(parent)
  {
    setObjectName(QStringLiteral("ExportacaoBaseDadosForm"));
    kvFormIntegrator->Titulo = QStringLiteral("Exportação da Base de Dados");
    resize(640, 420);
  }
};

inline QPointer<TExportacaoBaseDadosForm> ExportacaoBaseDadosForm;
