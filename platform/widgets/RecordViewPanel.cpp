/*
 * Builds a scrollable form with one labelled data-aware control for each visible, non-dataset
 * field, choosing the control class by field type and binding each to the same DataSource by field
 * name. rebuild compares a name|label signature with the last build and keeps the existing
 * controls when nothing changed. Otherwise it builds a new body and hands it to setWidget, which
 * replaces the old body along with its controls. m_editors maps upper-cased field names to the
 * current controls for editorOf.
 */
#include "platform/widgets/RecordViewPanel.h"

#include "platform/dataset/Field.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBDateEdit.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBMemo.h"

#include <QFormLayout>
#include <QLabel>

RecordViewPanel::RecordViewPanel(QWidget *parent) : QScrollArea(parent)
{
    // Lets the form stretch to the viewport's width instead of keeping its size hint.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

void RecordViewPanel::setDataSource(DataSource *source)
{
    m_source = source;
    if (source)
        connect(source, &DataSource::dataChanged, this, [this](Field *f) {
            if (!f)
                rebuild();
        });
    rebuild();
}

QWidget *RecordViewPanel::editorOf(const QString &fieldName) const
{
    // Upper-casing makes the lookup case-insensitive: "nome" and "NOME" find the same control.
    return m_editors.value(fieldName.toUpper());
}

void RecordViewPanel::rebuild()
{
    ClientDataSet *ds = m_source ? m_source->dataSet() : nullptr;
    QStringList names;
    if (ds && ds->active())
        for (Field *f : ds->fields())
            if (f->visible() && f->dataType() != FieldType::DataSet)
                names << f->fieldName() + u'|' + f->displayLabel();
    // With the same names and labels as before, the controls stay, along with anything being typed
    // in them. The m_body test forces the first build even when the list is empty.
    if (names == m_builtFor && m_body)
        return;
    m_builtFor = names;
    // Cleared before the old body goes, so no entry points at a control that is about to be
    // deleted.
    m_editors.clear();
    m_body = new QWidget;
    m_form = new QFormLayout(m_body);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (ds && ds->active()) {
        for (Field *f : ds->fields()) {
            if (!f->visible() || f->dataType() == FieldType::DataSet)
                continue;
            QWidget *w = nullptr;
            switch (f->dataType()) {
            case FieldType::Memo: {
                auto *m = new DBMemo(m_body);
                m->setDataSource(m_source);
                m->setDataField(f->fieldName());
                m->setMaximumHeight(80);
                w = m;
                break;
            }
            case FieldType::Blob:
            case FieldType::Graphic: {
                auto *img = new DBImage(m_body);
                img->setDataSource(m_source);
                img->setDataField(f->fieldName());
                img->setFixedSize(130, 40);
                img->setStretch(true);
                img->setFrameShape(QFrame::Box);
                w = img;
                break;
            }
            case FieldType::Boolean: {
                auto *c = new DBCheckBox(m_body);
                c->setDataSource(m_source);
                c->setDataField(f->fieldName());
                w = c;
                break;
            }
            case FieldType::Date: {
                auto *d = new DBDateEdit(m_body);
                d->setDataSource(m_source);
                d->setDataField(f->fieldName());
                w = d;
                break;
            }
            default: {
                auto *e = new DBEdit(m_body);
                e->setDataSource(m_source);
                e->setDataField(f->fieldName());
                // Wide enough for the mask's literals and a formatted number (digits
                // are wider than the average character).
                const int chars = std::clamp(std::max<int>(f->displayWidth(), f->editMask().size()), 12, 60);
                e->setMaximumWidth(chars * e->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 16);
                w = e;
            }
            }
            // The rvp_<field> names let other code reach a control through findChild.
            w->setObjectName(QStringLiteral("rvp_") + f->fieldName());
            auto *label = new QLabel(f->displayLabel(), m_body);
            // The buddy lets the label's mnemonic focus the control.
            label->setBuddy(w);
            m_form->addRow(label, w);
            m_editors.insert(f->fieldName().toUpper(), w);
        }
    }
    // setWidget deletes the previous body together with its controls and labels.
    setWidget(m_body);
}
