#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Where a report reads its rows: a cursor over some table of data. The
// engine walks it with first/next/eof, reads values by field name and
// comes back to a row through a bookmark (group footers print on the last
// row of their group).
class ReportPipeline
{
public:
    virtual ~ReportPipeline() = default;

    // Around each walk of a report over the rows (once per master row for a
    // sub-report's pipeline).
    virtual void beginRun() {}
    virtual void endRun() {}

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    // The value of a field of the current row; an invalid QVariant when the
    // field does not exist or the value is null.
    virtual QVariant value(const QString &field) const = 0;

    // What the field shows when a data text has no display format of its
    // own (the data layer's display format or edit mask).
    virtual QString displayText(const QString &field) const;

    virtual QVariant bookmark() const = 0;
    virtual void gotoBookmark(const QVariant &mark) = 0;

    // Optional: how many rows, -1 when unknown.
    virtual int rowCount() const { return -1; }
};

// Rows held in memory: for tests, for reports built from computed data,
// and for small fixed tables.
class MemoryPipeline : public ReportPipeline
{
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fields) : m_fields(std::move(fields)) {}

    void setFields(QStringList fields) { m_fields = std::move(fields); }
    const QStringList &fields() const { return m_fields; }
    void setRows(QList<QVariantList> rows);
    void addRow(QVariantList row) { m_rows.append(std::move(row)); }
    void clear() { m_rows.clear(); m_pos = 0; }

    // Display formats by field name, used by displayText().
    void setDisplayFormat(const QString &field, const QString &format);

    void first() override { m_pos = 0; }
    void next() override { if (m_pos < m_rows.size()) ++m_pos; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(const QString &field) const override;
    QString displayText(const QString &field) const override;
    QVariant bookmark() const override { return m_pos; }
    void gotoBookmark(const QVariant &mark) override { m_pos = mark.toInt(); }
    int rowCount() const override { return static_cast<int>(m_rows.size()); }

    int currentRow() const { return static_cast<int>(m_pos); }

private:
    int column(const QString &field) const;

    QStringList m_fields;
    QList<QVariantList> m_rows;
    QHash<QString, QString> m_formats;
    qsizetype m_pos = 0;
};
