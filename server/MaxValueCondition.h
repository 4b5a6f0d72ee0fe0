#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The condition of MaxValue: "column = value" terms joined by AND, values
// quoted ('text', dates) or bare (numbers). The values are bound as
// parameters, never spliced into the statement. A quote inside a quoted value
// may come doubled or not.
struct MaxValueCondition
{
    struct Term
    {
        QString column;
        QVariant value;
    };
    bool valid = true;
    QList<Term> terms;
};

MaxValueCondition parseMaxValueCondition(const QString &text);
