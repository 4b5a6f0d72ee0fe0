// Datasets loaded from a file keep their rows' values in the file's bytes
// until a row is read. Whatever is done to such a dataset must come out as
// if every row had been decoded at once.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/PacketBinary.h"
#include "platform/dataset/PacketXml.h"
#include "platform/dataset/RecordTable.h"

#include "DataSetFixtures.h"

#include <QBuffer>
#include <QtTest>

namespace {

// The sample price list with a memo (line breaks, nulls) beside it.
void makeList(ClientDataSet &ds)
{
    // Five stored fields, the last a memo; the field name observação is not ASCII.
    ds.fieldDefs() = {FieldDef(QStringLiteral("codigo"), FieldType::Integer, 0, true),
                      FieldDef(QStringLiteral("descricao"), FieldType::String, 40),
                      FieldDef::decimal(QStringLiteral("preco"), FieldType::BCD, 18, 2),
                      FieldDef(QStringLiteral("unidade"), FieldType::String, 4),
                      FieldDef(QStringLiteral("observação"), FieldType::Memo)};
    ds.createDataSet();
    int i = 0;
    // Appends each sample row with a memo value: even rows get text with CR LF plus <, >, & and
    // quotes, which XML has to escape, and odd rows get null.
    for (QVariantList r : sampleItems()) {
        r << (i % 2 ? QVariant() : QVariant(QStringLiteral("linha %1\r\n<segunda> & \"última\"").arg(i)));
        ds.appendRecord(r);
        ++i;
    }
    // Merging leaves the rows with no change log, so a packet saved from here can be loaded
    // packed; first() puts the cursor on row 1.
    ds.mergeChangeLog();
    ds.first();
}

QByteArray bytesOf(const ClientDataSet &ds, DataPacket::Format format)
{
    // Writes the packet into memory in the given format.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ds.saveToStream(buffer, format);
    return buffer.data();
}

void loadBytes(ClientDataSet &ds, const QByteArray &bytes)
{
    // loadFromStream is given no format, so it has to tell binary from XML from the bytes.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ds.loadFromStream(buffer);
}

std::unique_ptr<RecordTable> tableOf(const QByteArray &bytes)
{
    // Chooses the decoder by looking at the bytes, giving a RecordTable for either format without
    // a dataset.
    return PacketBinary::isBinary(bytes) ? PacketBinary::decodeTable(bytes) : tableFromXml(bytes);
}

void addFormats()
{
    // One data row for each packet format, passed as an int.
    QTest::addColumn<int>("format");
    QTest::newRow("binary") << int(DataPacket::Format::Binary);
    QTest::newRow("xml") << int(DataPacket::Format::Xml);
}

// What a window may do first to a dataset it has just loaded.
void apply(ClientDataSet &ds, const QString &op)
{
    if (op == u"edit unread row") {
        // Moves to the row with codigo 4, not yet decoded; the price is given as text with a
        // decimal comma.
        QVERIFY(ds.locate(QStringLiteral("codigo"), 4));
        ds.edit();
        ds.fieldByName(u"preco")->setValue(QStringLiteral("99,90"));
        ds.post();
    } else if (op == u"delete unread row") {
        ds.last();
        ds.remove();
    } else if (op == u"insert first") {
        ds.insert();
        ds.fieldByName(u"codigo")->setValue(40);
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("Novo"));
        ds.post();
    } else if (op == u"append then read") {
        ds.appendRecord({41, QStringLiteral("Fim")});
        ds.first();
    } else if (op == u"append a packet") {
        // A packet with the dataset's own fields and one row, appended to the loaded rows.
        DataPacket more;
        more.fields = ds.data().fields;
        more.appendRow({43, QStringLiteral("Pacote"), QVariant(), QStringLiteral("UN"), QVariant()});
        ds.appendData(more);
        ds.first();
    } else if (op == u"revert edit") {
        // Edits the second row, then revertRecord takes back that row's logged edit.
        ds.next();
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("mudou"));
        ds.post();
        ds.revertRecord();
    } else if (op == u"cancel updates") {
        // Deletes one row and appends another, then cancelUpdates takes back the whole log.
        ds.next();
        ds.remove();
        ds.appendRecord({42, QStringLiteral("Outro")});
        ds.cancelUpdates();
    } else if (op == u"index") {
        // A two-field index whose second field has a null in it.
        ds.setIndexFieldNames(QStringLiteral("unidade;preco"));
    } else if (op == u"filter") {
        // Filters on a text field or a null price.
        ds.setFilter(QStringLiteral("unidade = 'M3' OR preco IS NULL"));
        ds.setFiltered(true);
    } else if (op == u"merge") {
        // Deletes the last row and merges, so the deletion becomes part of the data.
        ds.last();
        ds.remove();
        ds.mergeChangeLog();
    }
}

} // namespace

class TestPackedRows : public QObject
{
    Q_OBJECT

private slots:
    // Only the rows read are decoded; once all are, the bytes go. Packets
    // with a change log or nested rows are read the full way at once.
    void rowsAreDecodedWhenRead_data() { addFormats(); }

    void rowsAreDecodedWhenRead()
    {
        QFETCH(int, format);
        ClientDataSet ds;
        makeList(ds);
        const QByteArray bytes = bytesOf(ds, DataPacket::Format(format));
        std::unique_ptr<RecordTable> t = tableOf(bytes);
        // A table decoded from a merged packet starts packed, and recordCount is known without
        // decoding any row.
        QVERIFY(t->isPacked());
        QCOMPARE(t->recordCount(), 5);
        // Reading row 2 decodes only that row, so the table is still packed afterwards.
        QCOMPARE(t->row(2)[1].toString(), QStringLiteral("AÇÃO de limpeza"));
        QVERIFY(t->row(2)[2].isNull());
        QVERIFY(t->isPacked());
        // Reading every row once is enough to drop the packed bytes.
        for (int r = 0; r < t->recordCount(); ++r)
            t->row(r);
        QVERIFY(!t->isPacked());
        // The memo's CR LF and XML characters come back as written.
        QCOMPARE(t->row(0)[4].toString(), QStringLiteral("linha 0\r\n<segunda> & \"última\""));

        // rows added to a table none of whose rows was read yet
        std::unique_ptr<RecordTable> added = tableOf(bytes);
        // load with false adds the five rows of ds after the five packed ones, and add puts one
        // more at the end: 11 in all, so row 7 is row 2 of the loaded copy.
        added->load(ds.data(), false);
        added->add({QVariant(50), QStringLiteral("Novo")}, {}, -1, RowStatus::Inserted);
        QCOMPARE(added->recordCount(), 11);
        QCOMPARE(added->row(7)[1].toString(), QStringLiteral("AÇÃO de limpeza"));
        QCOMPARE(added->row(10)[1].toString(), QStringLiteral("Novo"));
        // The packed rows still decode after rows were added behind them.
        QCOMPARE(added->row(2)[1].toString(), QStringLiteral("AÇÃO de limpeza"));

        // The edit is not merged, so the packet saved next carries a change log.
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("Cimento CP-II"));
        ds.post();
        QVERIFY(!tableOf(bytesOf(ds, DataPacket::Format(format)))->isPacked());
    }

    // Each change made before any row is read gives the same dataset, the
    // same change log and the same file as on a dataset built in memory.
    void changesBeforeReading_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("op");
        for (const char *op : {"edit unread row", "delete unread row", "insert first", "append then read", "append a packet",
                               "revert edit", "cancel updates", "index", "filter", "merge"}) {
            // Each operation runs once for each format.
            QTest::addRow("binary, %s", op) << int(DataPacket::Format::Binary) << QString::fromLatin1(op);
            QTest::addRow("xml, %s", op) << int(DataPacket::Format::Xml) << QString::fromLatin1(op);
        }
    }

    void changesBeforeReading()
    {
        QFETCH(int, format);
        QFETCH(QString, op);
        ClientDataSet built;
        makeList(built);
        ClientDataSet loaded;
        // built keeps its rows in memory, while loaded gets the same rows through a saved packet,
        // so its rows are still unread when op runs.
        loadBytes(loaded, bytesOf(built, DataPacket::Format(format)));
        apply(built, op);
        apply(loaded, op);
        // The change log, the delta and the data must match, and then the column values read
        // through the cursor.
        QCOMPARE(loaded.changeCount(), built.changeCount());
        QVERIFY(loaded.delta() == built.delta());
        QVERIFY(loaded.data() == built.data());
        for (const char *field : {"codigo", "descricao", "preco", "observação"})
            QCOMPARE(column(loaded, QString::fromUtf8(field)), column(built, QString::fromUtf8(field)));
        // Both are written as binary whatever format was loaded, so their bytes must be equal.
        QCOMPARE(bytesOf(loaded, DataPacket::Format::Binary), bytesOf(built, DataPacket::Format::Binary));
    }

    // A file saved again before any row is read comes out byte for byte.
    void savedUnreadIsTheSameFile_data() { addFormats(); }

    void savedUnreadIsTheSameFile()
    {
        QFETCH(int, format);
        ClientDataSet ds;
        makeList(ds);
        const QByteArray bytes = bytesOf(ds, DataPacket::Format(format));
        ClientDataSet back;
        loadBytes(back, bytes);
        // Saving before any row is read must give back the input bytes in the same format.
        QCOMPARE(bytesOf(back, DataPacket::Format(format)), bytes);
    }

    // Calculated fields widen the rows of a table not read yet.
    void calculatedFieldOnUnreadRows()
    {
        ClientDataSet ds;
        makeList(ds);
        const QByteArray bytes = bytesOf(ds, DataPacket::Format::Binary);
        ClientDataSet back;
        // The calculated field is added before the load, so each row must be widened as it is
        // decoded.
        back.addCalculatedField(QStringLiteral("dobro"), FieldType::Integer);
        back.onCalcFields = [](ClientDataSet &d) {
            d.fieldByName(u"dobro")->setValue(d.fieldByName(u"codigo")->asInteger() * 2);
        };
        loadBytes(back, bytes);
        // The sample codes in record order are 3, 1, 2, 5 and 4, each doubled.
        QCOMPARE(column(back, QStringLiteral("dobro")),
                 QStringList({QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("10"),
                              QStringLiteral("8")}));
        QCOMPARE(column(back, QStringLiteral("descricao")), column(ds, QStringLiteral("descricao")));
        // data() leaves the calculated field out, so it equals the source's data.
        QVERIFY(back.data() == ds.data());
    }

    // A fault in the last row refuses the whole file at once, and the
    // dataset keeps what it showed.
    void faultInLastRowRefusesTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        ClientDataSet ds;
        makeList(ds);
        const QByteArray xml = bytesOf(ds, DataPacket::Format::Xml);
        // Offset of the last row element; lastRow replaces only the first match at or after it, so
        // the damage lands in the last row.
        const qsizetype last = xml.lastIndexOf("<ROW ");
        auto lastRow = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray out = xml;
            const qsizetype at = out.indexOf(from, last);
            return out.replace(at, from.size(), to);
        };
        // Each case breaks one thing in the last row: a comma decimal, letters in an integer, an
        // undefined entity, an attribute that names no field, a bare <, or a cut-off end.
        QTest::newRow("xml bad decimal") << lastRow("preco=\"95.25\"", "preco=\"95,25\"");
        QTest::newRow("xml bad integer") << lastRow("codigo=\"4\"", "codigo=\"4x\"");
        QTest::newRow("xml unknown reference") << lastRow("linha 4", "linha &quatro;");
        QTest::newRow("xml unknown field") << lastRow("unidade=", "unidades=");
        QTest::newRow("xml '<' in a value") << lastRow("Brita", "Br<ita");
        QTest::newRow("xml cut in the last row") << xml.left(xml.size() - 40);
        const QByteArray bin = bytesOf(ds, DataPacket::Format::Binary);
        // Binary cases: three bytes short, or one zero byte past the end.
        QTest::newRow("binary cut in the last row") << bin.left(bin.size() - 3);
        QTest::newRow("binary bytes left over") << bin + QByteArray(1, '\0');
    }

    void faultInLastRowRefusesTheFile()
    {
        QFETCH(QByteArray, bytes);
        ClientDataSet ds;
        // The dataset already shows the sample rows, so a failed load can be seen leaving them as
        // they were.
        makeItems(ds, sampleItems());
        const DataPacket before = ds.data();
        // Only the last row is faulty, yet the load throws, and afterwards the dataset's data and
        // record count are unchanged.
        QVERIFY_THROWS_EXCEPTION(DataSetError, loadBytes(ds, bytes));
        QVERIFY(ds.data() == before);
        QCOMPARE(ds.recordCount(), 5);
    }

    // Files damaged in their rows: whatever the load takes in, the full
    // decode reads the same way, and reading its rows later never fails.
    void damagedRowsLoadAsTheFullDecodeReadsThem_data() { addFormats(); }

    void damagedRowsLoadAsTheFullDecodeReadsThem()
    {
        QFETCH(int, format);
        ClientDataSet ds;
        makeList(ds);
        const QByteArray bytes = bytesOf(ds, DataPacket::Format(format));
        // Where the rows start: what the same fields without rows take,
        // less the row count.
        ClientDataSet none;
        none.fieldDefs() = ds.fieldDefs();
        none.createDataSet();
        const QByteArray head = bytesOf(none, DataPacket::Format(format));
        const qsizetype rowsAt =
            format == int(DataPacket::Format::Xml) ? bytes.indexOf("<ROWDATA>") + 9 : head.size() - 1;
        uint32_t seed = 2026;
        // A linear congruential generator with a fixed seed, so every run damages the same bytes;
        // the shift drops the low bits, which repeat with short periods.
        auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
        // XML damage draws from digits, signs, quotes, blanks and markup characters so that it
        // hits values and tags, while binary damage uses any byte.
        const QByteArray alphabet = format == int(DataPacket::Format::Xml) ? QByteArray("0123456789.-\"'<>&;=# aZ")
                                                                           : QByteArray();
        int loaded = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = bytes;
            // One to three positions in each round, each between rowsAt and the end.
            for (uint32_t k = 0, n = 1 + rnd() % 3; k < n; ++k) {
                const qsizetype at = rowsAt + qsizetype(rnd() % uint32_t(damaged.size() - rowsAt));
                damaged[at] = alphabet.isEmpty() ? char(rnd()) : alphabet[qsizetype(rnd() % alphabet.size())];
            }
            ClientDataSet back;
            bool took = true;
            try {
                // The packed load and DataPacket::fromBytes, which decodes everything, must accept
                // and refuse the same files.
                loadBytes(back, damaged);
            } catch (const DataSetError &) {
                took = false;
            }
            bool full = true;
            DataPacket reference;
            try {
                reference = DataPacket::fromBytes(damaged);
            } catch (const DataSetError &) {
                full = false;
            }
            QVERIFY2(took == full, qPrintable(QStringLiteral("round %1").arg(round)));
            if (!took)
                continue;
            ++loaded;
            // When both accept, the loaded dataset must hold what the full decode got, compared
            // through the binary encoding.
            QCOMPARE(back.data().toBinary(), reference.toBinary());
        }
        // At least one damaged file must load, or the content comparison never ran.
        QVERIFY(loaded > 0);
    }

    // Rows of XML written by others: attributes in any order, left out,
    // in other case, quoted either way, with blanks and references.
    void xmlAttributesAsOthersWriteThem()
    {
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="codigo" fieldtype="i4"/><FIELD attrname="descricao" fieldtype="string" WIDTH="40"/>
<FIELD attrname="preco" fieldtype="bcd" DECIMALS="2" WIDTH="18"/><FIELD attrname="situação" fieldtype="string" WIDTH="10"/>
</FIELDS></METADATA><ROWDATA>
<ROW codigo="1" descricao="Cimento" preco="32.50" situação="ativo"/>
<ROW situação="inativo" preco="80" descricao="Areia" codigo="2"/>
<ROW codigo="3" situação="ativo"/>
<ROW CODIGO='4' Descricao = "Brita &amp; pó" preco="1.5"/>
<ROW codigo="5" descricao="linha&#10;dois" SITUAÇÃO="x"/>
</ROWDATA></DATAPACKET>)";
        ClientDataSet ds;
        // Names match in any case, SITUAÇÃO included; a left-out attribute gives null, and &amp;
        // and &#10; are decoded.
        loadBytes(ds, xml);
        QCOMPARE(column(ds, QStringLiteral("codigo")),
                 QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("5")}));
        // column shows a null as <null>, and row 3 has no descricao.
        QCOMPARE(column(ds, QStringLiteral("descricao")),
                 QStringList({QStringLiteral("Cimento"), QStringLiteral("Areia"), QStringLiteral("<null>"),
                              QStringLiteral("Brita & pó"), QStringLiteral("linha\ndois")}));
        // BCD values print with a decimal comma and without trailing zeros, so 32.50 shows as
        // 32,5.
        QCOMPARE(column(ds, QStringLiteral("preco")),
                 QStringList({QStringLiteral("32,5"), QStringLiteral("80"), QStringLiteral("<null>"),
                              QStringLiteral("1,5"), QStringLiteral("<null>")}));
        QCOMPARE(column(ds, QStringLiteral("situação")),
                 QStringList({QStringLiteral("ativo"), QStringLiteral("inativo"), QStringLiteral("ativo"),
                              QStringLiteral("<null>"), QStringLiteral("x")}));
    }
};

QTEST_GUILESS_MAIN(TestPackedRows)
#include "tst_packedrows.moc"
