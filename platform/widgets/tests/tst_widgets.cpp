/*
 * Qt Test cases for the data-aware widgets. Each case builds its own in-memory ClientDataSet,
 * binds controls through a DataSource and drives them with key clicks, mouse clicks or activated
 * signals. The cases check mask translation and the Brazilian number display. They cover read-only
 * state with and without auto edit, combo captions against stored codes, check boxes and dependent
 * fields. They also check that refused choices snap back, grid navigation and in-place editing,
 * and the record panel.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBDateEdit.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupCombo.h"
#include "platform/widgets/EditMask.h"
#include "platform/widgets/RecordViewPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QtTest>

namespace {

// Companies: code, name, document (stored without its mask), type, amount.
void Empresas(ClientDataSet &ds)
{
    ds.fieldDefs() = {FieldDef("codigo", FieldType::Integer), FieldDef("nome", FieldType::String, 50),
                      FieldDef("cnpj", FieldType::String, 14), FieldDef("tipo", FieldType::FixedChar, 1),
                      FieldDef::decimal("valor", FieldType::BCD, 18, 2)};
    ds.createDataSet();
    ds.appendRecord({1, "Alfa", "12345678000199", "J", 1234.56});
    ds.appendRecord({2, "beta", QVariant(), "F", QVariant()});
    ds.appendRecord({3, "Gama", QVariant(), "J", 10});
    ds.mergeChangeLog();
    ds.first();
    // The mask saves without literals, so the stored "12345678000199" shows as
    // "12.345.678/0001-99".
    ds.fieldByName(u"cnpj")->setEditMask("00\\.000\\.000/0000-00;0;_");
    // Shows 1234.56 as "1.234,56" and 10 as "10,00".
    ds.fieldByName(u"valor")->setDisplayFormat("#,##0.00");
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void mascara_data()
    {
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mostrado");
        // The escaped dots become plain literals and '0' becomes Qt's '9'. format inserts the
        // literals and valueFromText strips them again.
        QTest::newRow("cnpj without literals") << "00\\.000\\.000/0000-00;0;_" << "99.999.999/9999-99;_"
                                               << "12345678000199" << "12.345.678/0001-99";
        // Save flag 1: the value already holds the '-', so format returns it unchanged and
        // valueFromText keeps it.
        QTest::newRow("postal code kept with literal") << "00000\\-000;1;_" << "99999-999;_" << "12345-678"
                                                       << "12345-678";
        // The blank is a space and '>' takes no position, so the two letter positions line up with
        // "SP".
        QTest::newRow("letters upper") << ">LL;0; " << ">AA; " << "SP" << "SP";
    }

    void mascara()
    {
        QFETCH(QString, padrao);
        QFETCH(QString, qt);
        QFETCH(QString, valor);
        QFETCH(QString, mostrado);
        const EditMask m = EditMask::fromPattern(padrao);
        QCOMPARE(m.inputMask, qt);
        QCOMPARE(m.format(valor), mostrado);
        QLineEdit e;
        e.setInputMask(m.inputMask);
        e.setText(valor);
        // Round trip: what the masked edit displays must map back to the original value.
        QCOMPARE(m.valueFromText(e.displayText()), valor);
    }

    void editNumeroEMascara()
    {
        ClientDataSet ds;
        Empresas(ds);
        DataSource src;
        // Auto edit off: controls stay read-only in Browse until edit() is called.
        src.setAutoEdit(false);
        src.setDataSet(&ds);
        DBEdit valor, cnpj;
        valor.setDataSource(&src);
        valor.setDataField("valor");
        cnpj.setDataSource(&src);
        cnpj.setDataField("cnpj");
        QCOMPARE(valor.text(), QString("1.234,56"));
        QCOMPARE(cnpj.displayText(), QString("12.345.678/0001-99"));
        QVERIFY(valor.isReadOnly()); // browsing without automatic edit
        ds.edit();
        QVERIFY(!valor.isReadOnly());
        valor.selectAll();
        // The comma is the decimal separator, so "2,5" stores 2.50 at the field's two decimals.
        QTest::keyClicks(&valor, "2,5");
        QCOMPARE(ds.fieldByName(u"valor")->asDecimal().toString(), QString("2.50"));
        cnpj.setCursorPosition(0);
        cnpj.selectAll();
        QTest::keyClicks(&cnpj, "98765432000110");
        QCOMPARE(ds.fieldByName(u"cnpj")->asString(), QString("98765432000110"));
        // The post comes before the move. Record 2 has null valor and cnpj: the number shows
        // nothing and the masked edit shows only literals, which the comparison strips.
        ds.post();
        ds.next();
        QCOMPARE(valor.text(), QString());
        QCOMPARE(cnpj.text().remove('.').remove('/').remove('-').trimmed(), QString());
    }

    void editComEdicaoAutomatica()
    {
        ClientDataSet ds;
        Empresas(ds);
        DataSource src;
        src.setDataSet(&ds);
        DBEdit nome;
        nome.setDataSource(&src);
        nome.setDataField("nome");
        // With the source's default auto edit the control is writable in Browse, and the first
        // keystroke puts the dataset in Edit.
        QVERIFY(!nome.isReadOnly());
        nome.selectAll();
        QTest::keyClicks(&nome, "Delta");
        QCOMPARE(ds.state(), ClientDataSet::State::Edit);
        QCOMPARE(ds.fieldByName(u"nome")->asString(), QString("Delta"));
    }

    void comboLegendaECodigo()
    {
        ClientDataSet ds;
        Empresas(ds);
        DataSource src;
        src.setDataSet(&ds);
        DBComboBox tipo;
        // Each line is a caption, a tab, then the stored code.
        tipo.setItemLines({"Pessoa Física\tF", "Pessoa Jurídica\tJ"});
        tipo.setDataSource(&src);
        tipo.setDataField("tipo");
        // Record 1 stores 'J' and record 2 stores 'F'.
        QCOMPARE(tipo.currentText(), QString("Pessoa Jurídica"));
        ds.next();
        QCOMPARE(tipo.currentText(), QString("Pessoa Física"));
        // setCurrentIndex alone writes nothing; activated is emitted by hand to act as the user's
        // choice.
        tipo.setCurrentIndex(1);
        emit tipo.activated(1);
        QCOMPARE(ds.fieldByName(u"tipo")->asString(), QString("J"));
    }

    void caixaDeMarcar()
    {
        ClientDataSet ds;
        ds.fieldDefs() = {FieldDef("ativo", FieldType::FixedChar, 1)};
        ds.createDataSet();
        ds.appendRecord({"S"});
        ds.first();
        DataSource src;
        src.setDataSet(&ds);
        DBCheckBox c;
        c.setDataSource(&src);
        c.setDataField("ativo");
        // 'S' reads as checked with the box's default values, and a click writes 'N'.
        QVERIFY(c.isChecked());
        c.click();
        QCOMPARE(ds.fieldByName(u"ativo")->asString(), QString("N"));
    }

    // A field changed by another field's edit (its change handler or the
    // calculation pass) shows its new value in every control bound to it.
    void controlesMostramValoresCalculados()
    {
        ClientDataSet ds;
        ds.fieldDefs() = {FieldDef("qtd", FieldType::Integer), FieldDef::decimal("preco", FieldType::BCD, 18, 2),
                          FieldDef("obs", FieldType::String, 20), FieldDef("ativo", FieldType::FixedChar, 1)};
        ds.addCalculatedField(QStringLiteral("total"), FieldType::Float);
        // total = qtd × preco, recomputed by the calculation pass: 2 × 10 = 20 at the start.
        ds.onCalcFields = [](ClientDataSet &d) {
            d.fieldByName(u"total")->setValue(d.fieldByName(u"qtd")->asInteger()
                                              * d.fieldByName(u"preco")->asDecimal().toDouble());
        };
        ds.createDataSet();
        ds.appendRecord({2, 10, "", "N"});
        ds.mergeChangeLog();
        ds.first();
        // Changing qtd also writes obs and ativo, whose controls must reload from dataChanged
        // although nobody typed in them.
        ds.fieldByName(u"qtd")->onChange = [](Field &f) {
            ClientDataSet &d = *f.dataSet();
            d.fieldByName(u"obs")->setAsString(QStringLiteral("qtd %1").arg(f.asInteger()));
            d.fieldByName(u"ativo")->setAsString(f.asInteger() > 0 ? "S" : "N");
        };
        DataSource src;
        src.setDataSet(&ds);
        DBEdit qtd, total, obs;
        DBCheckBox ativo;
        for (auto [e, campo] : {std::pair{&qtd, "qtd"}, {&total, "total"}, {&obs, "obs"}}) {
            e->setDataSource(&src);
            e->setDataField(campo);
        }
        ativo.setDataSource(&src);
        ativo.setDataField("ativo");
        // A Float with no display format shows 20 without decimals.
        QCOMPARE(total.text(), QString("20"));
        qtd.selectAll();
        QTest::keyClicks(&qtd, "7");
        // Typing 7 gives total 7 × 10 = 70, obs "qtd 7" and ativo 'S' because 7 > 0.
        QCOMPARE(total.text(), QString("70"));
        QCOMPARE(obs.text(), QString("qtd 7"));
        QVERIFY(ativo.isChecked());
        // cancel restores qtd 2, so total is 20 again, obs is empty and ativo is 'N'.
        ds.cancel();
        QCOMPARE(total.text(), QString("20"));
        QCOMPARE(obs.text(), QString());
        QVERIFY(!ativo.isChecked());
    }

    // A choice the field refuses is not left on screen: the control shows the
    // field's value again.
    void escolhaRecusadaVoltaAoValorDoCampo_data()
    {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<bool>("silencioso"); // refused by a silent abort, not a message
        QTest::newRow("look-up combo") << "lookup" << false;
        QTest::newRow("look-up combo, silent abort") << "lookup" << true;
        QTest::newRow("combo") << "combo" << false;
        QTest::newRow("check box") << "check" << true;
        QTest::newRow("date edit") << "date" << false;
    }

    void escolhaRecusadaVoltaAoValorDoCampo()
    {
        QFETCH(QString, controle);
        QFETCH(bool, silencioso);
        ClientDataSet fontes;
        fontes.fieldDefs() = {FieldDef("sigla", FieldType::String, 10), FieldDef("nome", FieldType::String, 30)};
        fontes.createDataSet();
        fontes.appendRecord({"SINAPI", "Caixa"});
        fontes.appendRecord({"SICRO", "DNIT"});
        ClientDataSet ds;
        ds.fieldDefs() = {FieldDef("fonte", FieldType::String, 10), FieldDef("tipo", FieldType::FixedChar, 1),
                          FieldDef("data", FieldType::Date)};
        ds.createDataSet();
        ds.appendRecord({"SINAPI", "S", QDate(2024, 3, 5)});
        ds.first();
        // Every field refuses any new value, either by a silent abort or by a DataSetError
        // message, depending on the row.
        for (Field *f : ds.fields())
            f->onValidate = [silencioso](Field &) {
                if (silencioso)
                    abortSilently();
                throw DataSetError(QStringLiteral("Valor não permitido."));
            };
        DataSource src;
        src.setDataSet(&ds);
        // All four controls exist, but only the one named by the row gets bound.
        DBLookupCombo lookup;
        DBComboBox combo;
        DBCheckBox check;
        DBDateEdit data;
        if (controle == u"lookup") {
            // Shows nome for the stored sigla, so SINAPI shows "Caixa". Index 1 is SICRO, whose
            // name is "DNIT".
            lookup.setLookup(&fontes, "sigla", "nome");
            lookup.setDataSource(&src);
            lookup.setDataField("fonte");
            QCOMPARE(lookup.currentText(), QString("Caixa"));
            lookup.setCurrentIndex(1);
            emit lookup.activated(1);
            QCOMPARE(lookup.currentText(), QString("Caixa"));
        } else if (controle == u"combo") {
            combo.setItemLines({"Sim\tS", "Não\tN"});
            combo.setDataSource(&src);
            combo.setDataField("tipo");
            combo.setCurrentIndex(1);
            emit combo.activated(1);
            QCOMPARE(combo.currentText(), QString("Sim"));
        } else if (controle == u"check") {
            check.setValues("S", "N");
            check.setDataSource(&src);
            check.setDataField("tipo");
            check.click();
            QVERIFY(check.isChecked());
        } else {
            data.setDataSource(&src);
            data.setDataField("data");
            // The refused date 2024-05-03 must give way to the stored 2024-03-05.
            data.setDate(QDate(2024, 5, 3));
            QCOMPARE(data.date(), QDate(2024, 3, 5));
        }
        // Whichever control ran, the record keeps all of its original values.
        QCOMPARE(ds.fieldByName(u"fonte")->asString(), QString("SINAPI"));
        QCOMPARE(ds.fieldByName(u"tipo")->asString(), QString("S"));
        QCOMPARE(ds.fieldByName(u"data")->asDate(), QDate(2024, 3, 5));
    }

    void gradeSegueODataset()
    {
        ClientDataSet ds;
        Empresas(ds);
        DataSource src;
        src.setAutoEdit(false);
        src.setDataSet(&ds);
        DBGrid grid;
        grid.setDataSource(&src);
        grid.setColumns({{"codigo", "Código", 60, true}, {"nome", "", 0, false}, {"valor", "", 0, false}});
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QString("Código"));
        // valor's display format reaches the grid: row 1 holds 1234.56 and row 3 holds 10.
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QString("1.234,56"));
        QCOMPARE(grid.model()->index(2, 2).data().toString(), QString("10,00"));
        // Selecting row index 2 moves the dataset to record 3, because recNo counts from 1.
        grid.setCurrentIndex(grid.model()->index(2, 1));
        QCOMPARE(ds.recNo(), 3);
        ds.first();
        QCOMPARE(grid.currentIndex().row(), 0);

        // A move the dataset refuses leaves the selection on its row.
        ds.beforeScroll = [](ClientDataSet &) { abortSilently(); };
        // beforeScroll aborts silently, so the dataset stays on record 1 and the grid keeps row 0
        // selected.
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(grid.currentIndex().row(), 0);
        ds.beforeScroll = nullptr;

        // Read-only column and in-place editing while the dataset edits.
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
        // With auto edit off, cells become editable only once the dataset is in Edit.
        ds.edit();
        QVERIFY(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), "Alfa Ltda", Qt::EditRole));
        QCOMPARE(ds.fieldByName(u"nome")->asString(), QString("Alfa Ltda"));

        QString clicado;
        grid.onTitleButtonClick = [&](DBGrid &, const QString &campo) { clicado = campo; };
        // A header click reports the column's field name, not its title.
        emit grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(clicado, QString("nome"));
    }

    void painelDeRegistro()
    {
        ClientDataSet ds;
        Empresas(ds);
        ds.fieldByName(u"nome")->setDisplayLabel("Nome da Empresa");
        DataSource src;
        src.setDataSet(&ds);
        RecordViewPanel rvp;
        rvp.setDataSource(&src);
        // The upper-case name finds the String field's control, which is a DBEdit.
        auto *nome = qobject_cast<DBEdit *>(rvp.editorOf("NOME"));
        QVERIFY(nome);
        QCOMPARE(nome->text(), QString("Alfa"));
        // The panel creates a QLabel for each control, carrying the field's display label.
        QVERIFY(rvp.findChild<QLabel *>() != nullptr);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
