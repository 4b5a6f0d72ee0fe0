#pragma once

#include <QIcon>
#include <QString>

class ClientDataSet;
class Field;

// Sorting a grid by a click on a column title: client indexes named "ASC_"
// or "DES_" followed by the upper-cased field name. The first click sorts
// ascending, the next on the same column descending, and so on; a
// calculated column is not sorted.
void OrdenaPorTitulo(ClientDataSet *ds, const QString &fieldName);
// 12 on the column the dataset is sorted by ascending, 13 descending, -1 otherwise.
int ImagemDoTitulo(const ClientDataSet *ds, const Field *field);
QIcon IconeDoTitulo(const ClientDataSet *ds, const Field *field);
// Defines (or redefines) the index named "ASC_x"/"DES_x" on x and selects it.
void DefineIndiceOrdem(ClientDataSet *ds, const QString &indexName);
