/*
 * Builds a three-level nested ClientDataSet of a top record, its works and their budget lines.
 * Each level lives in a DataSet-typed field of its parent, and a separate ClientDataSet is bound
 * to that field with setDataSetField. The tests check that a detail shows only the rows under its
 * master's current row. Edits at every level go into one change log and one delta rooted at the
 * top dataset. The tree survives binary and XML files, and indexes, filters and calculated fields
 * on a detail hold while the master moves.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Decimal.h"

#include "DataSetFixtures.h"

#include <QtTest>

namespace {

// project -> works -> lines, the shape of a budget project.
FieldDefs projectDefs()
{
    // The nested fields of a DataSet field sit in children; lines is placed inside works and works
    // inside the top-level defs, so each one is set up before it goes into its parent.
    FieldDef lines(QStringLiteral("qryOrcamento"), FieldType::DataSet);
    lines.children = {FieldDef(QStringLiteral("obra_nr_codigo"), FieldType::Integer),
                      FieldDef(QStringLiteral("orca_nr_codigo"), FieldType::Integer, 0, true),
                      FieldDef(QStringLiteral("orca_tx_descricao"), FieldType::Memo),
                      FieldDef::decimal(QStringLiteral("orca_qn_quantidade"), FieldType::BCD, 18, 4),
                      FieldDef(QStringLiteral("ORCA_IN_IDENTACAO"), FieldType::FixedChar, 1)};
    // Index 1 is orca_nr_codigo, which becomes the key of the lines.
    lines.children[1].providerFlags |= InKey;
    FieldDef works(QStringLiteral("qryObra"), FieldType::DataSet);
    works.children = {FieldDef(QStringLiteral("empr_nr_codigo"), FieldType::Integer),
                      FieldDef(QStringLiteral("obra_nr_codigo"), FieldType::Integer, 0, true),
                      FieldDef(QStringLiteral("obra_tx_descricao"), FieldType::String, 60), lines};
    works.children[1].providerFlags |= InKey;
    FieldDefs defs = {FieldDef(QStringLiteral("empr_nr_codigo"), FieldType::Integer, 0, true),
                      FieldDef(QStringLiteral("empr_tx_descricao"), FieldType::String, 120),
                      FieldDef(QStringLiteral("foto"), FieldType::Graphic), works};
    defs[0].providerFlags |= InKey;
    return defs;
}

// cadastro gets the field definitions and is created, while obra and orcamento take their fields
// from the nested DataSet fields they are bound to.
struct Project
{
    ClientDataSet cadastro, obra, orcamento;

    Project()
    {
        cadastro.setObjectName(QStringLiteral("cdsCadastro"));
        obra.setObjectName(QStringLiteral("cdsObra"));
        orcamento.setObjectName(QStringLiteral("cdsOrcamento"));
        // createDataSet has to run before the bindings below so that fieldByName can find qryObra,
        // and obra has to be bound before qryOrcamento is looked up on it.
        cadastro.fieldDefs() = projectDefs();
        cadastro.createDataSet();
        obra.setDataSetField(cadastro.fieldByName(u"qryObra"));
        orcamento.setDataSetField(obra.fieldByName(u"qryOrcamento"));
    }

    void fill()
    {
        // The blob is six bytes with a zero byte inside, so its length is given explicitly; the
        // nested DataSet field gets no value here.
        cadastro.appendRecord({1, QStringLiteral("Escola"), QByteArray("\x89PNG\0\x01", 6)});
        for (int w = 1; w <= 2; ++w) {
            // Rows added to a detail go under the master's current row, so each work's lines are
            // appended right after that work.
            obra.appendRecord({1, w, QStringLiteral("Obra %1").arg(w)});
            for (int l = 1; l <= 3; ++l)
                orcamento.appendRecord({w, l, QStringLiteral("Linha %1\nda obra %2").arg(l).arg(w),
                                        QStringLiteral("%1.125").arg(l), QVariant()});
        }
        // Makes the filled tree the baseline, so each test starts with a change count of 0.
        cadastro.mergeChangeLog();
    }
};

} // namespace

class TestNestedDataSet : public QObject
{
    Q_OBJECT

private slots:
    void detailsFollowTheirMaster()
    {
        Project p;
        p.fill();
        QVERIFY(p.obra.active() && p.orcamento.active());
        p.obra.first();
        QCOMPARE(p.orcamento.recordCount(), 3);
        // After obra moves, orcamento shows only the current work's lines.
        QCOMPARE(p.orcamento.fieldByName(u"obra_nr_codigo")->asInteger(), 1);
        p.obra.next();
        QCOMPARE(p.orcamento.fieldByName(u"obra_nr_codigo")->asInteger(), 2);
        // asString of the BCD field writes a decimal comma and leaves out the zeros that scale 4
        // adds.
        QCOMPARE(p.orcamento.fieldByName(u"orca_qn_quantidade")->asString(), QStringLiteral("1,125"));

        // a new master row starts with no details; cancelling it drops them
        p.obra.append();
        QVERIFY(p.orcamento.isEmpty());
        // This line sits under the unposted work, and cancelling the master must discard it
        // together with the row.
        p.orcamento.appendRecord({3, 1, QStringLiteral("descartada")});
        p.obra.cancel();
        QCOMPARE(p.obra.recordCount(), 2);
        QCOMPARE(p.orcamento.recordCount(), 3);
        // Neither the cancelled work nor its line reached the change log.
        QCOMPARE(p.cadastro.changeCount(), 0);

        // details follow even while the master's controls are off
        p.obra.disableControls();
        p.obra.first();
        QCOMPARE(p.orcamento.fieldByName(u"obra_nr_codigo")->asInteger(), 1);
        p.obra.enableControls();

        // closing the top closes the tree; opening again reattaches
        DataPacket saved = p.cadastro.data();
        p.cadastro.close();
        QVERIFY(!p.obra.active() && !p.orcamento.active());
        p.cadastro.setData(saved);
        QVERIFY(p.orcamento.active());
        QCOMPARE(p.orcamento.recordCount(), 3);
    }

    void deltaOfTheWholeTree()
    {
        Project p;
        p.fill();
        // top level
        p.cadastro.edit();
        p.cadastro.fieldByName(u"empr_tx_descricao")->setValue(QStringLiteral("Escola Municipal"));
        p.cadastro.post();
        // works: edit work 1, insert work 3 with a line
        p.obra.first();
        p.obra.edit();
        p.obra.fieldByName(u"obra_tx_descricao")->setValue(QStringLiteral("Bloco A"));
        p.obra.post();
        // lines of work 1: edit line 2, delete line 3
        p.orcamento.setRecNo(2);
        p.orcamento.edit();
        // 12.525 at the field's scale of 4 shows up in the delta as 12.5250.
        p.orcamento.fieldByName(u"orca_qn_quantidade")->setValue(QStringLiteral("12.525"));
        p.orcamento.post();
        p.orcamento.last();
        p.orcamento.remove();
        // Work 3 is appended after work 2, and the line appended next goes under work 3, now the
        // current master row.
        p.obra.appendRecord({1, 3, QStringLiteral("Bloco C")});
        p.orcamento.appendRecord({3, 1, QStringLiteral("Fundação")});
        // work 2 deleted with its lines
        p.obra.setRecNo(2);
        QCOMPARE(p.obra.fieldByName(u"obra_nr_codigo")->asInteger(), 2);
        p.obra.remove();

        // Ten changes: the top edit, the work 1 edit, the line edit and the line delete, the new
        // work and its line, the deleted work, and its three lines.
        QCOMPARE(p.cadastro.changeCount(), 1 + 1 + 2 + 1 + 1 + 1 + 3);
        DataPacket delta = p.cadastro.delta();
        // One top row, marked Modified, with its old description kept in original.
        QCOMPARE(delta.rows.size(), size_t(1));
        const PacketRow &top = delta.rows[0];
        QCOMPARE(top.status, RowStatus::Modified);
        QCOMPARE(top.original[1].toString(), QStringLiteral("Escola"));
        const DataPacket &works = top.details[0];
        // Works 1, 2 and 3 in that order: modified, deleted and inserted.
        QCOMPARE(works.rows.size(), size_t(3));
        QCOMPARE(works.rows[0].status, RowStatus::Modified);
        const DataPacket &lines1 = works.rows[0].details[0];
        QCOMPARE(lines1.rows.size(), size_t(2));
        QCOMPARE(lines1.rows[0].status, RowStatus::Modified);
        QCOMPARE(lines1.rows[0].values[3].value<Decimal>().toString(), QStringLiteral("12.5250"));
        QCOMPARE(lines1.rows[0].original[3].value<Decimal>().toString(), QStringLiteral("2.1250"));
        QCOMPARE(lines1.rows[1].status, RowStatus::Deleted);
        QCOMPARE(works.rows[1].status, RowStatus::Deleted); // work 2, its lines deleted with it
        // A deleted work carries all three of its lines, each marked deleted.
        QCOMPARE(works.rows[1].details[0].rows.size(), size_t(3));
        QCOMPARE(works.rows[1].details[0].rows[0].status, RowStatus::Deleted);
        QCOMPARE(works.rows[2].status, RowStatus::Inserted);
        QCOMPARE(works.rows[2].details[0].rows[0].status, RowStatus::Inserted);

        // the pending tree survives both packet forms byte for byte
        for (auto format : {DataPacket::Format::Binary, DataPacket::Format::Xml}) {
            QTemporaryDir dir;
            // loadFromFile below is not told the format, so it has to tell binary from XML from
            // the file itself.
            QString path = dir.filePath(QStringLiteral("EMP00001.ZEL"));
            p.cadastro.saveToFile(path, format);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            // A fresh Project, with its details bound before loading, reads the file into its
            // tree.
            Project back;
            back.cadastro.loadFromFile(path);
            QCOMPARE(back.cadastro.changeCount(), p.cadastro.changeCount());
            QVERIFY(back.cadastro.delta() == delta);
            QByteArray again = format == DataPacket::Format::Xml ? back.cadastro.data().toXml()
                                                                 : back.cadastro.data().toBinary();
            // Writing the loaded data again in the same format gives the file's exact bytes,
            // pending log included.
            QCOMPARE(again, bytes);
            // The blob keeps its zero byte and its full length.
            QCOMPARE(back.cadastro.fieldByName(u"foto")->asBytes(), QByteArray("\x89PNG\0\x01", 6));
            back.obra.first();
            QCOMPARE(back.orcamento.fieldByName(u"orca_tx_descricao")->asString(), QStringLiteral("Linha 1\nda obra 1"));
            // A null fixed-char value stays null after the round trip.
            QVERIFY(back.orcamento.fieldByName(u"ORCA_IN_IDENTACAO")->isNull());
        }

        // cancel restores everything; merge clears everything
        DataPacket pending = p.cadastro.data();
        // cancelUpdates rolls the whole tree back to the merged baseline.
        p.cadastro.cancelUpdates();
        QCOMPARE(p.cadastro.changeCount(), 0);
        QCOMPARE(p.obra.recordCount(), 2);
        p.obra.first();
        QCOMPARE(p.orcamento.recordCount(), 3);
        QCOMPARE(p.obra.fieldByName(u"obra_tx_descricao")->asString(), QStringLiteral("Obra 1"));

        // Restoring the pending packet brings back all ten changes.
        p.cadastro.setData(pending);
        QCOMPARE(p.cadastro.changeCount(), 10);
        p.cadastro.mergeChangeLog();
        QCOMPARE(p.cadastro.changeCount(), 0);
        QVERIFY(p.cadastro.delta().rows.empty());
        QCOMPARE(p.obra.recordCount(), 2);
        p.obra.first();
        QCOMPARE(p.orcamento.recordCount(), 2);
    }

    void detailIndexAndFilter()
    {
        Project p;
        p.fill();
        p.orcamento.setIndexFieldNames(QStringLiteral("orca_nr_codigo"));
        // A named descending index replaces the field-name order set just before.
        p.orcamento.addIndex(QStringLiteral("DES_ORCA_NR_CODIGO"), QStringLiteral("orca_nr_codigo"), IndexDef::Descending);
        p.orcamento.setIndexName(QStringLiteral("DES_ORCA_NR_CODIGO"));
        // The IS NULL branch lets the filled rows through, since all of them leave
        // ORCA_IN_IDENTACAO null.
        p.orcamento.setFilter(QStringLiteral("(ORCA_IN_IDENTACAO IS NULL) OR (ORCA_IN_IDENTACAO <> 'E')"));
        p.orcamento.setFiltered(true);
        p.obra.first();
        // Descending by line code gives 3, 2, 1.
        QCOMPARE(column(p.orcamento, QStringLiteral("orca_nr_codigo")), QStringList({"3", "2", "1"}));
        p.orcamento.first();
        p.orcamento.edit();
        p.orcamento.fieldByName(u"ORCA_IN_IDENTACAO")->setValue(QStringLiteral("E"));
        p.orcamento.post();
        p.obra.next();
        p.obra.first(); // order and filter hold on every master row
        // Moving to work 2 and back rebuilds the detail view with the same index and filter.
        QCOMPARE(column(p.orcamento, QStringLiteral("orca_nr_codigo")), QStringList({"2", "1"}));
    }

    void calculatedFieldsOfDetails()
    {
        Project p;
        // The tree the constructor created is closed so the calculated field can be added, and is
        // created again before filling.
        p.cadastro.close();
        p.orcamento.addCalculatedField(QStringLiteral("dobro"), FieldType::Float, 0, true);
        // onCalcFields is called for each row and fills dobro from that row's quantity.
        p.orcamento.onCalcFields = [](ClientDataSet &d) {
            d.fieldByName(u"dobro")->setValue(d.fieldByName(u"orca_qn_quantidade")->asFloat() * 2);
        };
        p.cadastro.createDataSet();
        p.fill();
        p.obra.first();
        p.orcamento.last();
        // The last line of work 1 has quantity 3.125, which doubles to 6.25.
        QCOMPARE(p.orcamento.fieldByName(u"dobro")->asFloat(), 6.25);
        p.orcamento.setIndexFieldNames(QStringLiteral("dobro")); // internal calc fields sort
        // The doubled values are 2.25, 4.25 and 6.25, in the same order as the lines, so the
        // current row is still the third.
        QCOMPARE(p.orcamento.recNo(), 3);
        // Path: top row, its works, work 1, its lines. Five fields there means dobro is not
        // written to the packet.
        QCOMPARE(p.cadastro.data().rows[0].details[0].rows[0].details[0].fields.size(), size_t(5)); // not stored in packets
    }
};

QTEST_GUILESS_MAIN(TestNestedDataSet)
#include "tst_nesteddataset.moc"
