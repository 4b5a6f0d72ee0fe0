/*
 * Keeps a calendar date box in step with a date or date-time field through a FieldDataLink: load
 * copies the field into the box, and changed writes the user's date back. The box's minimum date,
 * kNula, marks a null field and is shown blank through the special-value text.
 */
#include "platform/widgets/DBDateEdit.h"

#include "platform/dataset/Field.h"

namespace {
const QDate kNula(1752, 9, 14);
}

DBDateEdit::DBDateEdit(QWidget *parent) : QDateEdit(parent), m_link(new FieldDataLink(this))
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    // With kNula as the minimum date, that date becomes the special value, so the blank text set
    // next is what a null field shows.
    setMinimumDate(kNula);
    setSpecialValueText(QStringLiteral(" "));
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { setReadOnly(!m_link->canModify()); };
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::changed);
    setReadOnly(true);
}

void DBDateEdit::clearDate()
{
    setDate(kNula);
}

void DBDateEdit::load()
{
    // The guard makes changed ignore the dateChanged that setDate emits here, so loading never
    // writes back into the field.
    m_loading = true;
    Field *f = field();
    setDate(f && !f->isNull() ? f->asDate() : kNula);
    m_loading = false;
}

void DBDateEdit::changed(const QDate &date)
{
    if (m_loading)
        return;
    // When the link cannot start an edit, reloading puts the field's date back over the one the
    // user picked.
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    // Choosing kNula clears the field; a date-time field keeps its time of day, or gets midnight
    // when it was null; any other field takes the plain date.
    const QString erro = m_link->write([&](Field &f) {
        if (date == kNula)
            f.clear();
        else if (f.dataType() == FieldType::DateTime)
            f.setAsDateTime(QDateTime(date, f.isNull() ? QTime(0, 0) : f.asTime()));
        else
            f.setValue(date);
    });
    // A refused date does not stay on screen.
    if (!erro.isEmpty())
        load();
}
