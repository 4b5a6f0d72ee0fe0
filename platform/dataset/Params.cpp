/*
 * Looks up, fetches and adds parameters in a Params list. Every lookup goes through the non-const
 * findParam, which scans for the first name that matches without regard to case. add reuses that
 * lookup, so adding an existing name overwrites that entry in place.
 */
#include "platform/dataset/Params.h"

#include "platform/dataset/DataSetError.h"

// Scans in order and returns the first match, so a second entry under the same name would never be
// found.
Param *Params::findParam(QStringView name)
{
    for (auto &p : m_items)
        if (QStringView(p.name).compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param *Params::findParam(QStringView name) const
{
    // findParam changes nothing, so the const form only forwards to it.
    return const_cast<Params *>(this)->findParam(name);
}

Param &Params::paramByName(QStringView name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DataSetError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

const Param &Params::paramByName(QStringView name) const
{
    return const_cast<Params *>(this)->paramByName(name);
}

// A replaced parameter keeps its position but takes the spelling of `name`. A reference from an
// earlier call can be left dangling when push_back grows the vector.
Param &Params::add(const QString &name, FieldType type, const QVariant &value, Param::Direction direction)
{
    Param *p = findParam(name);
    if (!p) {
        m_items.push_back(Param());
        p = &m_items.back();
    }
    p->name = name;
    p->type = type;
    p->value = value;
    p->direction = direction;
    return *p;
}
