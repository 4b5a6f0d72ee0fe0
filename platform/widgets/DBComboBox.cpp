/*
 * Binds a combo box to a field: each item shows a caption and stores a value, load() selects the
 * item whose value equals the field's trimmed text, and a choice made by the user is written back
 * through the FieldDataLink. As in DBCheckBox, m_loading stops changes made by code from being
 * taken as user choices.
 */
#include "platform/widgets/DBComboBox.h"

#include "platform/dataset/Field.h"

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldDataLink(this))
{
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { setEnabled(m_link->canModify()); };
    connect(this, &QComboBox::activated, this, &DBComboBox::chosen);
    setEnabled(false);
}

void DBComboBox::setItemLines(const QStringList &lines)
{
    m_loading = true;
    clear();
    for (const QString &l : lines) {
        const int tab = l.indexOf(u'\t');
        // A line "caption\tvalue" shows the text before the first tab and stores the rest; a line
        // without a tab serves as both, so "SP\tSão Paulo" shows "SP" and stores "São Paulo".
        addItem(tab < 0 ? l : l.left(tab), tab < 0 ? l : l.mid(tab + 1));
    }
    m_loading = false;
    load();
}

QString DBComboBox::valueAt(int i) const
{
    return itemData(i).toString();
}

int DBComboBox::indexOfValue(const QString &value) const
{
    for (int i = 0; i < count(); ++i)
        if (valueAt(i) == value)
            return i;
    return -1;
}

void DBComboBox::load()
{
    m_loading = true;
    Field *f = field();
    // A null field or a value no item has gives index -1, which leaves the box with nothing
    // selected.
    setCurrentIndex(f && !f->isNull() ? indexOfValue(f->asString().trimmed()) : -1);
    m_loading = false;
}

void DBComboBox::chosen(int index)
{
    if (m_loading)
        return;
    // When editing cannot begin, the box goes back to the field's current value.
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    const QString v = valueAt(index);
    m_link->write([&](Field &f) { f.setAsString(v); });
    // What the field holds now: a refused choice does not stay on screen.
    load();
}
