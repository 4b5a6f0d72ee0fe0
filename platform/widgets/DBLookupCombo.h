#pragma once

#include "platform/widgets/FieldDataLink.h"

#include <QComboBox>
#include <QPointer>

// A drop-down bound to a key field whose entries come from another dataset:
// shows the list fields of each row and stores the row's key.
class DBLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }

    // The list: its key field and the fields shown (';' separated; the
    // first is the text of the closed box).
    void setLookup(ClientDataSet *list, const QString &keyField, const QString &listFields);
    // Reads the list again (after the list dataset changed).
    void reloadList();

private:
    void load();
    void chosen(int index);

    FieldDataLink *m_link;
    QPointer<ClientDataSet> m_list;
    QString m_keyField;
    QStringList m_listFields;
    bool m_loading = false;
};
