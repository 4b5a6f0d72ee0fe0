/*
 * Sorts grids by column title through indexes whose four-character prefix gives the direction and
 * whose rest names the field; the title picture is read back from the selected index name.
 */
#include "framework/OrdemGrade.h"

#include "framework/ImgEditar.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

void DefineIndiceOrdem(ClientDataSet *ds, const QString &indexName)
{
    const QString campo = indexName.mid(4);
    for (const IndexDef &d : ds->indexDefs())
        if (d.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            // An index of that name is dropped first so it can be recreated with this direction.
            ds->deleteIndex(d.name);
            break;
        }
    const bool asc = indexName.startsWith(QLatin1String("ASC_"), Qt::CaseInsensitive);
    ds->addIndex(indexName, campo, asc ? 0 : IndexDef::Descending);
    ds->setIndexName(indexName);
}

void OrdenaPorTitulo(ClientDataSet *ds, const QString &fieldName)
{
    Field *f = ds ? ds->findField(fieldName) : nullptr;
    if (!f || f->isCalculated())
        return;
    const QString nome = f->fieldName().toUpper();
    // Only the ascending index on this field flips to descending; any other selection, descending
    // included, starts ascending again.
    if (ds->indexName() == QStringLiteral("ASC_") + nome)
        DefineIndiceOrdem(ds, QStringLiteral("DES_") + nome);
    else
        DefineIndiceOrdem(ds, QStringLiteral("ASC_") + nome);
}

int ImagemDoTitulo(const ClientDataSet *ds, const Field *field)
{
    if (!ds || !field)
        return -1;
    const QString indice = ds->indexName();
    // The field part matches case-insensitively and the prefix case-sensitively.
    if (indice.size() < 5 || indice.mid(4).compare(field->fieldName(), Qt::CaseInsensitive) != 0)
        return -1;
    if (indice.startsWith(QLatin1String("ASC_")))
        return ImagemOrdemAscendente;
    if (indice.startsWith(QLatin1String("DES_")))
        return ImagemOrdemDescendente;
    return -1;
}

QIcon IconeDoTitulo(const ClientDataSet *ds, const Field *field)
{
    const int i = ImagemDoTitulo(ds, field);
    return i < 0 ? QIcon() : ImagemEditar(i);
}
