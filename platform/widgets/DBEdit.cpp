/*
 * Binds a line edit to a field: load shows the field's display text, or its edit text while
 * focused, under an input mask from the control's own pattern or else the field's. Each keystroke
 * goes through typed into the field at once, and focus changes swap between the two texts unless
 * the last write was refused.
 */
#include "platform/widgets/DBEdit.h"

#include "platform/dataset/Field.h"

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { updateState(); };
    connect(this, &QLineEdit::textEdited, this, &DBEdit::typed);
    updateState();
}

void DBEdit::setEditMask(const QString &pattern)
{
    m_ownMask = pattern;
    load();
}

EditMask DBEdit::currentMask() const
{
    // A pattern set with setEditMask wins over the field's mask; an empty one falls back to the
    // field's.
    if (!m_ownMask.isEmpty())
        return EditMask::fromPattern(m_ownMask);
    Field *f = field();
    return EditMask::fromPattern(f ? f->editMask() : QString());
}

void DBEdit::updateState()
{
    setReadOnly(!m_link->canModify());
}

void DBEdit::load()
{
    m_loading = true;
    Field *f = field();
    const EditMask mask = currentMask();
    if (inputMask() != mask.inputMask)
        setInputMask(mask.inputMask);
    // A length limit is set only for string fields with a positive size and no mask.
    if (f && f->size() > 0 && mask.isEmpty() && f->def().isString())
        setMaxLength(f->size());
    QString t;
    if (f)
        t = hasFocus() ? f->text() : f->displayText();
    setText(t);
    // Loading forgets any refused text, since the field's own value is on screen again.
    m_error.clear();
    m_loading = false;
}

void DBEdit::typed()
{
    if (m_loading)
        return;
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    const EditMask mask = currentMask();
    // With a mask the value is taken from the display text through the mask; an empty value clears
    // the field instead of setting empty text.
    const QString value = mask.isEmpty() ? text() : mask.valueFromText(displayText());
    // The link's message for a refused value, or an empty string, is kept so the focus handlers
    // leave a refused text in place.
    m_error = m_link->write([&](Field &f) {
        if (value.isEmpty())
            f.clear();
        else
            f.setText(value);
    });
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Non-string fields switch from display text to edit text on focus; this is skipped while a
    // refused text stands, so the user can correct it.
    if (Field *f = field(); f && m_error.isEmpty() && !f->def().isString()) {
        m_loading = true;
        setText(f->text());
        m_loading = false;
    }
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Leaving the control reshows the display text only when the last write was accepted.
    if (m_error.isEmpty())
        load();
}
