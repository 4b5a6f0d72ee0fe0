#pragma once

#include "platform/widgets/EditMask.h"
#include "platform/widgets/FieldDataLink.h"

#include <QLineEdit>

// A line edit bound to a field: shows the display text (numbers in the
// field's display format) and, while focused, the edit text; typed text goes
// into the field at once; the field's edit mask (or the control's own)
// shapes what can be typed.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    QString dataField() const { return m_link->fieldName(); }
    Field *field() const { return m_link->field(); }

    // Overrides the field's edit mask ("" = the field's).
    void setEditMask(const QString &pattern);
    // The last text the field refused ("" when accepted).
    QString lastError() const { return m_error; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void load();
    void updateState();
    void typed();
    EditMask currentMask() const;

    FieldDataLink *m_link;
    QString m_ownMask;
    QString m_error;
    bool m_loading = false;
};
