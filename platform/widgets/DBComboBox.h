#pragma once

#include "platform/widgets/FieldDataLink.h"

#include <QComboBox>

// A drop-down list bound to a field. Each item is "caption<TAB>value": the
// caption is shown and the value stored (an item without a tab stores its
// caption).
class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }

    // Replaces the items ("caption\tvalue" each).
    void setItemLines(const QStringList &lines);
    // The value of item i, and the item holding a value (-1 when none).
    QString valueAt(int i) const;
    int indexOfValue(const QString &value) const;

private:
    void load();
    void chosen(int index);

    FieldDataLink *m_link;
    bool m_loading = false;
};
