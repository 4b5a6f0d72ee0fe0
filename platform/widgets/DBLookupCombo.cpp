/*
 * Fills a combo box from a list dataset and keeps its selection on the item whose key equals the
 * bound field's value. reloadList rebuilds the items from the list's rows, each with its shown
 * fields as text and the row's key as item data, then load selects the match; chosen writes the
 * picked key into the field.
 */
#include "platform/widgets/DBLookupCombo.h"

#include "platform/dataset/Field.h"

DBLookupCombo::DBLookupCombo(QWidget *parent) : QComboBox(parent), m_link(new FieldDataLink(this))
{
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { setEnabled(m_link->canModify()); };
    connect(this, &QComboBox::activated, this, &DBLookupCombo::chosen);
    setEnabled(false);
}

void DBLookupCombo::setLookup(ClientDataSet *list, const QString &keyField, const QString &listFields)
{
    m_list = list;
    m_keyField = keyField;
    m_listFields = listFields.split(u';', Qt::SkipEmptyParts);
    // The unique connection keeps repeated setLookup calls with the same list from reloading more
    // than once per change.
    if (list)
        connect(list, &ClientDataSet::dataSetChanged, this, &DBLookupCombo::reloadList, Qt::UniqueConnection);
    reloadList();
}

void DBLookupCombo::reloadList()
{
    m_loading = true;
    clear();
    if (m_list && m_list->active()) {
        // Unknown list field names are skipped, and without a key field the list stays empty.
        // Example: fields "Name;City" on a row holding A and B give the text "A - B".
        Field *key = m_list->findField(m_keyField);
        QList<Field *> shown;
        for (const auto &n : m_listFields)
            if (Field *f = m_list->findField(n))
                shown << f;
        if (key) {
            for (int r = 0; r < m_list->recordCount(); ++r) {
                QStringList parts;
                for (Field *f : shown)
                    parts << m_list->valueAt(r, f->index()).toString();
                addItem(parts.join(QStringLiteral(" - ")), m_list->valueAt(r, key->index()));
            }
        }
    }
    // The guard is dropped before load, which sets and clears its own.
    m_loading = false;
    load();
}

void DBLookupCombo::load()
{
    m_loading = true;
    Field *f = field();
    int idx = -1;
    if (f && !f->isNull()) {
        // Keys are compared as strings; when several items share a key the last one is selected,
        // and no match leaves the box empty at -1.
        const QString v = f->asString();
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString() == v)
                idx = i;
    }
    // A programmatic setCurrentIndex does not emit activated, so only user choices reach chosen.
    setCurrentIndex(idx);
    m_loading = false;
}

void DBLookupCombo::chosen(int index)
{
    if (m_loading)
        return;
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    // The picked item's key is written even when the field refuses it, since the load that follows
    // shows the field's real value.
    const QVariant v = itemData(index);
    m_link->write([&](Field &f) { f.setValue(v); });
    // What the field holds now: a refused choice does not stay on screen.
    load();
}
