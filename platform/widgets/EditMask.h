#pragma once

#include <QChar>
#include <QString>

// An edit mask in the form "pattern;save-literals;blank" (for example
// "00\.000\.000/0000-00;0;_"): '0' digit, '9' optional digit, '#' optional
// digit or sign, 'L'/'l' letter, 'A'/'a' letter or digit, 'C'/'c' any
// character (upper case required, lower case optional), '\' takes the next
// character literally, '>' '<' change case; any other character is a
// literal. Translated to the line edit's input mask; a field stores the
// typed characters alone when save-literals is 0.
struct EditMask
{
    QString inputMask;        // for QLineEdit::setInputMask ("" = none)
    bool saveLiterals = true;
    QChar blank = u'_';
    QString literalPositions; // per mask position: 'L' literal, '_' input
    QString literals;         // per mask position: the literal, or ' '

    bool isEmpty() const { return inputMask.isEmpty(); }

    static EditMask fromPattern(const QString &pattern);
    // The value a field stores for the edit's text.
    QString valueFromText(const QString &text) const;
    // A stored value shown through the mask (literals put back when the
    // value was stored without them).
    QString format(const QString &value) const;
};
