#pragma once

#include "platform/widgets/FieldDataLink.h"

#include <QDateEdit>

// A date box with a calendar bound to a date or date-time field, shown
// dd/MM/yyyy; a null date shows empty (the box's minimum date stands for it).
class DBDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    Field *field() const { return m_link->field(); }
    // Empties the field.
    void clearDate();

private:
    void load();
    void changed(const QDate &date);

    FieldDataLink *m_link;
    bool m_loading = false;
};
