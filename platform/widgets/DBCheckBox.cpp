/*
 * Shows a field's value in a check box and writes clicks back to it, through a FieldDataLink that
 * calls load() when data changes and enables the box only while the field can be modified. A
 * boolean field maps straight to the check state; any other field is on when its trimmed text
 * equals m_checked, compared without regard to case. m_loading keeps load() from being taken as a
 * user click.
 */
#include "platform/widgets/DBCheckBox.h"

#include "platform/dataset/Field.h"

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new FieldDataLink(this))
{
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { setEnabled(m_link->canModify()); };
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::toggledByUser);
    setEnabled(false);
}

void DBCheckBox::setValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    load();
}

void DBCheckBox::load()
{
    m_loading = true;
    Field *f = field();
    bool on = false;
    // A null field or a missing one shows unchecked; text other than m_checked, m_unchecked
    // included, also shows unchecked.
    if (f && !f->isNull())
        on = f->dataType() == FieldType::Boolean ? f->asBoolean()
                                                 : f->asString().trimmed().compare(m_checked, Qt::CaseInsensitive) == 0;
    setChecked(on);
    m_loading = false;
}

void DBCheckBox::toggledByUser(bool on)
{
    if (m_loading)
        return;
    // When editing cannot begin, the box goes back to the field's value, so it does not show a
    // state that was not stored.
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    m_link->write([&](Field &f) {
        if (f.dataType() == FieldType::Boolean)
            f.setAsBoolean(on);
        else
            f.setAsString(on ? m_checked : m_unchecked);
    });
    // What the field holds now: a refused choice does not stay on screen.
    load();
}
