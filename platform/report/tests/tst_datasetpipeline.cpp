/*
 * Tests DataSetPipeline by generating reports over ClientDataSet data and comparing the texts of
 * the first page. One test checks field formats, group headers and that the data set's cursor and
 * control state are restored after printing. Another checks that a sub-report inside the detail
 * band prints only the nested rows of each master row. The last checks that a closed or empty data
 * set prints no detail rows while the summary still prints.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/Report.h"

#include <QtTest>

namespace {

// Every call in these tests passes a null pipeline, so the fields are given no pipeline of their
// own; each gets a 60 mm box at `left`.
ReportDBText *addField(ReportBand *band, ReportPipeline *pipe, const QString &field, double left = 0)
{
    auto *t = band->add<ReportDBText>();
    t->pipeline = pipe;
    t->dataField = field;
    t->left = left;
    t->width = 60;
    return t;
}

} // namespace

class TestDataSetPipeline : public QObject
{
    Q_OBJECT
private slots:
    void printsFieldsWithTheirFormats();
    void subReportOverNestedRowsFollowsMaster();
    void emptyOrClosedDataSetPrintsNoRows();
};

// The expected list has no second "A", because the group header prints only when the group
// changes. It has no text for the empty cnpj, nor for the third row's null value and date.
void TestDataSetPipeline::printsFieldsWithTheirFormats()
{
    ClientDataSet ds;
    ds.fieldDefs() = {FieldDef(QStringLiteral("GRUPO"), FieldType::String, 10),
                      FieldDef(QStringLiteral("cnpj"), FieldType::String, 14),
                      FieldDef::decimal(QStringLiteral("valor"), FieldType::BCD, 18, 2),
                      FieldDef(QStringLiteral("data"), FieldType::Date)};
    ds.createDataSet();
    // The mask and display formats are set on the data set's fields, so the expected texts show
    // that the report takes each field's own formatting.
    ds.fieldByName(u"cnpj")->setEditMask(QStringLiteral("00\\.000\\.000/0000-00;0;_"));
    ds.fieldByName(u"valor")->setDisplayFormat(QStringLiteral("#,##0.00"));
    ds.fieldByName(u"data")->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    ds.appendRecord({"A", "12345678000199", "1234.5", QDate(2024, 3, 9)});
    ds.appendRecord({"A", "", "-2", QDate(2024, 12, 31)});
    ds.appendRecord({"B", "98765432000100", QVariant(), QVariant()});
    // The cursor is moved before generating, so the final check shows the report puts it back.
    ds.setRecNo(2);

    DataSetPipeline pipe(&ds);
    Report r;
    r.pipeline = &pipe;
    ReportGroup *g = r.addGroup(QStringLiteral("grupo")); // names in any case
    g->header()->height = 5;
    addField(g->header(), nullptr, QStringLiteral("grupo"));
    ReportBand *detail = r.detail();
    detail->height = 5;
    addField(detail, nullptr, QStringLiteral("cnpj"));
    addField(detail, nullptr, QStringLiteral("valor"), 70);
    addField(detail, nullptr, QStringLiteral("data"), 140);
    bool disabledWhilePrinting = false;
    // Records the data set's control state while a detail band prints; afterwards the controls
    // must be enabled again.
    detail->beforePrint = [&] { disabledWhilePrinting = ds.controlsDisabled(); };

    const QStringList texts = r.generate().pages[0].texts();
    QCOMPARE(texts, QStringList({"A", "12.345.678/0001-99", "1.234,50", "09/03/2024", "-2,00", "31/12/2024", "B",
                                 "98.765.432/0001-00"}));
    QVERIFY(disabledWhilePrinting);
    QVERIFY(!ds.controlsDisabled());
    QCOMPARE(ds.recNo(), 2); // the cursor is back where the window had it
}

void TestDataSetPipeline::subReportOverNestedRowsFollowsMaster()
{
    // A nested data set field: detail follows it, so rows appended to detail belong to the master
    // row that is current at that moment.
    FieldDef lines(QStringLiteral("linhas"), FieldType::DataSet);
    lines.children = {FieldDef(QStringLiteral("texto"), FieldType::String, 30)};
    ClientDataSet master, detail;
    master.fieldDefs() = {FieldDef(QStringLiteral("nome"), FieldType::String, 30), lines};
    master.createDataSet();
    detail.setDataSetField(master.fieldByName(u"linhas"));
    // "Primeiro" gets p1 and p2, "Segundo" none, "Terceiro" t1; the expected texts follow that
    // order, with no nested line under "Segundo".
    master.appendRecord({"Primeiro"});
    detail.appendRecord({"p1"});
    detail.appendRecord({"p2"});
    master.appendRecord({"Segundo"});
    master.appendRecord({"Terceiro"});
    detail.appendRecord({"t1"});

    DataSetPipeline masterPipe(&master), detailPipe(&detail);
    Report r;
    r.pipeline = &masterPipe;
    r.detail()->height = 5;
    addField(r.detail(), nullptr, QStringLiteral("nome"));
    auto *sub = r.detail()->add<ReportSubReport>();
    // Placed 5 mm down, below the master's name in the 5 mm detail band.
    sub->top = 5;
    sub->body().pipeline = &detailPipe;
    sub->body().detail()->height = 4;
    addField(sub->body().detail(), nullptr, QStringLiteral("texto"), 10);

    QCOMPARE(r.generate().pages[0].texts(), QStringList({"Primeiro", "p1", "p2", "Segundo", "Terceiro", "t1"}));
}

void TestDataSetPipeline::emptyOrClosedDataSetPrintsNoRows()
{
    // A data set with no field definitions has not been created, i.e. it is closed.
    ClientDataSet ds;
    DataSetPipeline pipe(&ds);
    Report r;
    r.pipeline = &pipe;
    r.detail()->height = 5;
    addField(r.detail(), nullptr, QStringLiteral("x"));
    auto *end = r.summary()->add<ReportLabel>();
    end->caption = QStringLiteral("end");
    // The summary's label still prints when the pipeline yields no rows.
    QCOMPARE(r.generate().pages[0].texts(), QStringList({"end"})); // closed
    ds.fieldDefs() = {FieldDef(QStringLiteral("x"), FieldType::Integer)};
    ds.createDataSet();
    QCOMPARE(r.generate().pages[0].texts(), QStringList({"end"})); // open and empty
}

QTEST_MAIN(TestDataSetPipeline)
#include "tst_datasetpipeline.moc"
