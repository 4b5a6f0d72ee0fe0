/*
 * Holds the parameters of a provider command or server call as an ordered list. Each Param carries
 * a name, a type, a direction and a value. Params stores them in a vector and looks them up by
 * name without regard to case, while its iterators and indexes give the stored order.
 */
#pragma once

#include "platform/dataset/FieldDef.h"

#include <QString>
#include <QVariant>

#include <vector>

// A parameter of a provider's command or of a server call.
struct Param
{
    // InputOutput is 3, which is the value of Input | Output taken as bits.
    enum class Direction : uint8_t { Input = 1, Output = 2, InputOutput = 3, Result = 4 };

    QString name;
    FieldType type = FieldType::Unknown;
    Direction direction = Direction::Input;
    QVariant value; // null QVariant = SQL NULL

    bool isNull() const { return value.isNull(); }
    void clear() { value = QVariant(); }
    // The defaulted comparison uses QString ==, so two parameters whose names differ only in case
    // are unequal here, even though lookup by name treats them as the same.
    bool operator==(const Param &o) const = default;
};

// Parameters in order; names compare case-insensitively.
class Params
{
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // at() throws std::out_of_range for an index outside 0..count()-1 instead of reading past the
    // end.
    Param &operator[](int i) { return m_items.at(i); }
    const Param &operator[](int i) const { return m_items.at(i); }

    Param *findParam(QStringView name);
    const Param *findParam(QStringView name) const;
    Param &paramByName(QStringView name); // throws DataSetError when absent
    const Param &paramByName(QStringView name) const;

    // Adds or replaces by name.
    Param &add(const QString &name, FieldType type = FieldType::Unknown,
               const QVariant &value = QVariant(), Param::Direction direction = Param::Direction::Input);
    void clear() { m_items.clear(); }

    std::vector<Param>::iterator begin() { return m_items.begin(); }
    std::vector<Param>::iterator end() { return m_items.end(); }
    std::vector<Param>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Param>::const_iterator end() const { return m_items.end(); }

    // Two lists are equal only when they hold equal parameters in the same order.
    bool operator==(const Params &o) const = default;

private:
    std::vector<Param> m_items;
};
