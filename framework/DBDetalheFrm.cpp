/*
 * Fills the content area with a record-view panel bound to dtsCadastro, so the panel follows that
 * source's current record.
 */
#include "framework/DBDetalheFrm.h"

#include <QVBoxLayout>

TDBDetalheForm::TDBDetalheForm(QWidget *parent) : TDBForm(parent)
{
    auto *lay = new QVBoxLayout(Conteudo);
    lay->setContentsMargins(0, 0, 0, 0);
    rvpDetalhe = new RecordViewPanel(Conteudo);
    rvpDetalhe->setObjectName(QStringLiteral("rvpDetalhe"));
    rvpDetalhe->setDataSource(dtsCadastro);
    lay->addWidget(rvpDetalhe);
}
