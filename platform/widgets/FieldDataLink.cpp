/*
 * Ties one control to one field of a DataSource through two callbacks the control sets: onLoad
 * shows the value again and onState refreshes the read-only state. setDataSource and setFieldName
 * fire both callbacks at once; the source's signals fire them later. While beginEdit or write
 * runs, m_writing suppresses the reloads those signals would cause, so the control's own change
 * does not overwrite what it shows.
 */
#include "platform/widgets/FieldDataLink.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"

FieldDataLink::FieldDataLink(QObject *control) : QObject(control)
{
}

void FieldDataLink::setDataSource(DataSource *source)
{
    // Drops the previous source's connections so that only the current source drives reloads.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataChanged, this, [this](Field *f) {
            if (m_writing)
                return;
            // Calculated and look-up values follow every change of the row.
            Field *mine = field();
            // Reloads on a whole-row change (null field) or on a change of this field; any change
            // reloads a field that is not a data field.
            if (!f || f == mine || (mine && mine->fieldKind() != FieldKind::Data))
                if (onLoad)
                    onLoad();
        });
        m_connections << connect(source, &DataSource::stateChanged, this, [this] {
            if (onState)
                onState();
            if (onLoad && !m_writing)
                onLoad();
        });
    }
    // Fires both callbacks now, so the control reflects the new source without waiting for a
    // signal.
    if (onState)
        onState();
    if (onLoad)
        onLoad();
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    if (onState)
        onState();
    if (onLoad)
        onLoad();
}

Field *FieldDataLink::field() const
{
    // Null until a source, its dataset, a field name and an active dataset all exist; findField
    // can still return null.
    if (!m_source || !m_source->dataSet() || m_fieldName.isEmpty() || !m_source->dataSet()->active())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

bool FieldDataLink::canModify() const
{
    Field *f = field();
    if (!f || f->readOnly() || f->isCalculated())
        return false;
    // In Browse with auto edit, the field counts as writable because beginEdit starts the edit.
    return m_source->editing() || (m_source->autoEdit() && m_source->state() == ClientDataSet::State::Browse);
}

bool FieldDataLink::beginEdit()
{
    if (!canModify())
        return false;
    // Stops the state change from edit() reloading the control mid-keystroke. Any exception counts
    // as a refusal.
    m_writing = true;
    bool ok = false;
    try {
        ok = m_source->edit();
    } catch (...) {
        ok = false;
    }
    m_writing = false;
    return ok;
}

QString FieldDataLink::write(const std::function<void(Field &)> &write)
{
    Field *f = field();
    // A missing field returns "", just as success does.
    if (!f)
        return {};
    m_writing = true;
    QString erro;
    try {
        write(*f);
    } catch (const DataSetError &e) {
        erro = e.message();
    } catch (const AbortError &) {
        // A single space: non-empty so the caller sees the failure, but with no text to show.
        erro = QStringLiteral(" ");
    } catch (const std::exception &e) {
        erro = QString::fromLocal8Bit(e.what());
    }
    m_writing = false;
    return erro;
}
