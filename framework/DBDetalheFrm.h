#pragma once

#include "framework/DBFrm.h"
#include "platform/widgets/RecordViewPanel.h"

// A data form showing the current record of cdsCadastro in a record-view
// panel below the tool bar: one labelled control per field. The input and
// service editors derive from it.
class TDBDetalheForm : public TDBForm
{
    Q_OBJECT
public:
    explicit TDBDetalheForm(QWidget *parent = nullptr);

    RecordViewPanel *rvpDetalhe = nullptr;
};
