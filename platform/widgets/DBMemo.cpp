/*
 * Binds two text controls to fields the same way: load copies the field into the control under
 * m_loading, and textChanged writes each change back, clearing the field when the text is empty.
 * DBMemo stores plain text; DBRichEdit stores HTML, as UTF-8 bytes for blob fields and as a string
 * otherwise.
 */
#include "platform/widgets/DBMemo.h"

#include "platform/dataset/Field.h"

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new FieldDataLink(this))
{
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { setReadOnly(!m_link->canModify()); };
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::typed);
    setReadOnly(true);
}

void DBMemo::load()
{
    m_loading = true;
    Field *f = field();
    const QString t = f ? f->asString() : QString();
    // The text is replaced only when it differs, so a reload after the user's own write does not
    // reset the cursor or undo history.
    if (toPlainText() != t)
        setPlainText(t);
    m_loading = false;
}

void DBMemo::typed()
{
    if (m_loading)
        return;
    // A refused edit restores the field's text over what was typed.
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    const QString t = toPlainText();
    m_link->write([&](Field &f) {
        if (t.isEmpty())
            f.clear();
        else
            f.setAsString(t);
    });
}

DBRichEdit::DBRichEdit(QWidget *parent) : QTextEdit(parent), m_link(new FieldDataLink(this))
{
    m_link->onLoad = [this] { load(); };
    m_link->onState = [this] { setReadOnly(!m_link->canModify()); };
    connect(this, &QTextEdit::textChanged, this, &DBRichEdit::typed);
    setReadOnly(true);
}

void DBRichEdit::load()
{
    m_loading = true;
    Field *f = field();
    QString t;
    if (f)
        t = f->dataType() == FieldType::Blob ? QString::fromUtf8(f->asBytes()) : f->asString();
    if (Qt::mightBeRichText(t))
        setHtml(t);
    else
        setPlainText(t);
    m_loading = false;
}

void DBRichEdit::typed()
{
    if (m_loading)
        return;
    if (!m_link->beginEdit()) {
        load();
        return;
    }
    // An empty document is stored as an empty value, clearing the field instead of keeping the
    // HTML of an empty document.
    const QString t = toPlainText().isEmpty() ? QString() : toHtml();
    m_link->write([&](Field &f) {
        if (t.isEmpty())
            f.clear();
        else if (f.dataType() == FieldType::Blob)
            f.setAsBytes(t.toUtf8());
        else
            f.setAsString(t);
    });
}
