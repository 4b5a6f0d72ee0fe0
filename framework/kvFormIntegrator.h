#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ClientDataSet;

// The metadata of one window, set by each window at creation and read by the
// bases: title, the key column numbered on save, and the set-up of the
// window's find dialog.
class TkvFormIntegrator : public QObject
{
    Q_OBJECT
public:
    explicit TkvFormIntegrator(QObject *owner = nullptr) : QObject(owner) {}

    // Focused when a record is inserted or altered.
    QPointer<QWidget> StartControl;
    // Key column numbered by the server's maximum + 1 when a new record is
    // saved; empty: no numbering.
    QString FieldIndex;
    // Table or view whose maximum is asked.
    QString TableName;
    // The entity's title: caption, title band, menu, find dialog, questions.
    QString Titulo;
    // Kept per window; no operation acts on it (a save ends in browse).
    bool AutoInsert = false;
    // Key-prefix columns: the new key is numbered among the rows sharing them.
    QStringList FieldsWhere;
    // Widths of the find dialog's result columns, in order.
    QStringList FieldsTitleWidth;
    // The result column preselected as the search field.
    QString FieldSearch;
    // The dataset the find dialog reopens on the chosen row.
    ClientDataSet *BaseClient = nullptr;
    // The find dialog's SELECT without criteria.
    QStringList SQLFind;
    // Result columns the find dialog does not show.
    QStringList InvisibleFields;
    // Row height of the find dialog's results, in percent.
    int RowHeightPercent = 100;
};
