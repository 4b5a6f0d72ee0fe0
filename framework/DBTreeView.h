#pragma once

#include "platform/widgets/DataSource.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

enum TBuildMethod { bmFilter, bmRaw };

// A tree bound to a dataset holding a self-referencing hierarchy (integer
// key, parent key, display text). Built whole from the dataset's rows;
// selecting a node moves the dataset to its row; Insert adds a child, Space
// edits, Delete removes the node with its subtree, a label edited in place
// renames the row.
class TDBTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TDBTreeView(QWidget *parent = nullptr);

    DataSource *dataSource() const { return FDataSource; }
    void SetDataSource(DataSource *source);
    int RootID() const { return FRootID; }
    void SetRootID(int id);
    QString IDField() const { return FIDField; }
    void SetIDField(const QString &name);
    QString ParentIDField() const { return FParentIDField; }
    void SetParentIDField(const QString &name);
    QString DisplayField() const { return FDisplayField; }
    void SetDisplayField(const QString &name);
    QStringList StoredFieldsList() const { return FStoredFields; }
    void SetStoredFieldsList(const QStringList &fields);
    TBuildMethod BuildMethod() const { return FBuildMethod; }
    void SetBuildMethod(TBuildMethod method);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    std::function<void(TDBTreeView &, bool &Allow)> OnEditingNode;
    std::function<void(TDBTreeView &, QString &NewCaption, bool &Allow)> OnInsertingNode;
    std::function<void(TDBTreeView &, bool &Allow)> OnDeletingNode;
    std::function<void(TDBTreeView &)> OnEditNode;
    std::function<void(TDBTreeView &)> OnRebuildTree;
    // The highest key already used in the whole table (the server's);
    // without it, the highest key among the dataset's rows.
    std::function<int(TDBTreeView &)> OnMaxID;
    // Runs a change started from the keyboard (Insert, Space, Delete); the
    // tree form puts it inside one server transaction. Without it the change
    // runs as it is.
    std::function<void(TDBTreeView &, const std::function<void()> &)> OnKeyChange;

    // True while the tree itself moves or changes the dataset.
    bool Changing = false;

    void RebuildTree(bool KeepCurrentID);
    QString GetStoredField(QTreeWidgetItem *Node, const QString &Field) const;
    void InsertNode();
    void EditNode();
    void DeleteNode();

    static int NodeKey(const QTreeWidgetItem *item);
    QTreeWidgetItem *FindNode(int key) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    ClientDataSet *DataSet() const;
    bool LinkActive() const;
    bool Valido(bool avisa) const;
    void SelecaoMudou();
    void SincronizaComNo(QTreeWidgetItem *item);
    void RotuloEditado(QTreeWidgetItem *item, int column);
    bool ApagaSubarvore(QTreeWidgetItem *item);
    QStringList ValoresGuardados(int key) const;
    void Avisa(const QString &texto) const;
    void PorTeclado(const std::function<void()> &mudanca);

    QPointer<DataSource> FDataSource;
    int FRootID = 0;
    QString FIDField, FParentIDField, FDisplayField;
    QStringList FStoredFields;
    TBuildMethod FBuildMethod = bmFilter;
    bool FReadOnly = false;
    QList<QStringList> FItems; // per node, in build order: key, then the stored fields
    QList<QMetaObject::Connection> FConnections;
};
