#pragma once

#include "platform/dataset/FieldDef.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A compiled filter expression: comparisons (=, <>, <, >, <=, >=) of fields
// and literals ('text' with '' for an apostrophe, numbers, NULL), IS [NOT]
// NULL, AND, OR, NOT and parentheses. A comparison with a null is false,
// as in SQL. A text literal ending in '*' matches by prefix unless partial
// compare is off.
class FilterExpression
{
public:
    struct Node;
    // Resolves a field name to (column, definition); column -1 when unknown.
    using Resolver = std::function<int(QStringView name, const FieldDef **def)>;

    // Throws DataSetError with the position of the fault.
    static std::unique_ptr<FilterExpression> parse(const QString &text, const Resolver &resolve);
    ~FilterExpression();

    bool matches(const QVariant *row, bool caseInsensitive, bool partialCompare) const;

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
};
