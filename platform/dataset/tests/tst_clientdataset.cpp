/*
 * Qt Test cases for ClientDataSet. Each case builds its own dataset, from the shared price list or
 * from its own field definitions, and checks one area. The areas are cursor movement and states,
 * field conversion and rounding, the order of event hooks, the change log and its undo, saving and
 * loading packets, and cloned cursors. No provider or broker is set here, so everything runs in
 * memory. Failures are expected as DataSetError exceptions, and a silent abort as AbortError.
 */
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Decimal.h"

#include "DataSetFixtures.h"

#include <QSignalSpy>
#include <QtTest>

using State = ClientDataSet::State;

class TestClientDataSet : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------- navigation and states
    void navigation()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY(ds.bof());
        // The cursor starts on record 1, code 3, because sampleItems is unsorted and no index is
        // set.
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 3);
        ds.next();
        QVERIFY(!ds.bof() && !ds.eof());
        QCOMPARE(ds.fieldByName(u"CODIGO")->asInteger(), 1); // names ignore case
        // last() already reports eof, and next() past the end keeps recNo at 5.
        ds.last();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 5);
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 5);
        // From record 5, moving by -10 stops at record 1 and returns the rows actually moved, four
        // backwards, as -4.
        QCOMPARE(ds.moveBy(-10), -4);
        QVERIFY(ds.bof());
        ds.setRecNo(3);
        // Record 3 in insertion order holds code 2.
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 2);

        int visited = 0;
        for (ds.first(); !ds.eof(); ds.next())
            ++visited;
        QCOMPARE(visited, 5);
    }

    void emptyAndClosed()
    {
        ClientDataSet ds;
        // A dataset with no field definitions refuses navigation, and open() fails because no
        // provider is set.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.first());
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.open()); // no provider
        makeItems(ds, {});
        QVERIFY(ds.isEmpty());
        QVERIFY(ds.bof() && ds.eof());
        QCOMPARE(ds.recNo(), 0);
        // On an empty dataset, fields read as null rather than throwing.
        QVERIFY(ds.fieldByName(u"codigo")->isNull());
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.remove());
        ds.edit(); // an empty dataset edits by inserting
        QCOMPARE(ds.state(), State::Insert);
        ds.cancel();
        // fieldByName throws on an unknown name while findField returns nullptr, so use findField
        // when a field may be absent.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.fieldByName(u"nada"));
        QCOMPARE(ds.findField(u"nada"), nullptr);
        ds.close();
        QCOMPARE(ds.state(), State::Inactive);
    }

    void statesOfEditing()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        // Writing a field in Browse state throws; edit, insert or append must come first.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.fieldByName(u"descricao")->setValue(QStringLiteral("x")));
        ds.edit();
        QCOMPARE(ds.state(), State::Edit);
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("Cimento CP-II"));
        // oldValue keeps the value the row had before edit until the edit is posted or cancelled.
        QCOMPARE(ds.fieldByName(u"descricao")->oldValue().toString(), QStringLiteral("Cimento"));
        ds.cancel();
        QCOMPARE(ds.fieldByName(u"descricao")->asString(), QStringLiteral("Cimento"));
        // A cancelled edit leaves nothing in the change log.
        QCOMPARE(ds.changeCount(), 0);

        // moving posts a modified edit, cancels an untouched insert
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("Cimento CP-II"));
        ds.next();
        QCOMPARE(ds.state(), State::Browse);
        ds.first();
        QCOMPARE(ds.fieldByName(u"descricao")->asString(), QStringLiteral("Cimento CP-II"));
        ds.append();
        ds.first();
        // The untouched append was dropped when the cursor moved, so the count stays at 5.
        QCOMPARE(ds.recordCount(), 5);

        // insert goes before the current row, append at the end
        ds.setRecNo(2);
        ds.insert();
        ds.fieldByName(u"codigo")->setValue(9);
        ds.post();
        QCOMPARE(ds.recNo(), 2);
        // Inserting at record 2 puts code 9 before code 1, giving 3, 9, 1, 2, 5, 4.
        QCOMPARE(column(ds, QStringLiteral("codigo")), QStringList({"3", "9", "1", "2", "5", "4"}));
        ds.appendRecord({7, QStringLiteral("Último")});
        // appendRecord fills fields in order and posts at once, leaving the cursor on the new
        // seventh row.
        QCOMPARE(ds.recNo(), 7);

        // required fields
        ds.append();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("sem código"));
        // codigo is required, so post throws and the dataset stays in Insert with the row still
        // open.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.post());
        QCOMPARE(ds.state(), State::Insert);
        ds.cancel();

        // delete keeps the cursor at the same place
        ds.setRecNo(2);
        ds.remove();
        // After code 9 is removed from record 2, the row that moves up into record 2 is code 1.
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 1);
        ds.last();
        ds.remove();
        // Order is now 3, 1, 2, 5, 4, 7; removing the last row (code 7) leaves the cursor on the
        // new last row, code 4.
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 4);
    }

    void bookmarksAndControls()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.setRecNo(4);
        // Record 4 is code 5; the bookmark follows that row, not the position.
        Bookmark b = ds.bookmark();
        QSignalSpy scrolls(&ds, &ClientDataSet::scrolled);
        ds.disableControls();
        QVERIFY(ds.controlsDisabled());
        ds.first();
        ds.next();
        // While controls are disabled, moves emit no scrolled signal.
        QCOMPARE(scrolls.count(), 0);
        ds.setIndexFieldNames(QStringLiteral("descricao"));
        // Sorting by descricao moves the row to another place, but the bookmark still finds code
        // 5.
        ds.gotoBookmark(b);
        QCOMPARE(ds.fieldByName(u"codigo")->asInteger(), 5);
        ds.enableControls();
        QVERIFY(!ds.controlsDisabled());
        // enableControls emits a single scrolled for all the moves made while controls were
        // disabled.
        QCOMPARE(scrolls.count(), 1);
        ds.remove();
        // A bookmark to a removed row turns invalid, and gotoBookmark then throws.
        QVERIFY(!ds.bookmarkValid(b));
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.gotoBookmark(b));
    }

    // ---------------------------------------------------- field types, nulls, limits
    void fieldTypes_data()
    {
        // Each row gives a type, size, scale, an input and the expected asString result, or error
        // when setValue must throw.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("stored"); // asString, or "error"

        auto row = [](const char *name, FieldType t, int size, int scale, QVariant in, const char *out) {
            QTest::newRow(name) << int(t) << size << scale << in << QString::fromUtf8(out);
        };
        row("smallint", FieldType::SmallInt, 0, 0, 32767, "32767");
        row("smallint over", FieldType::SmallInt, 0, 0, 32768, "error");
        row("smallint from text", FieldType::SmallInt, 0, 0, QStringLiteral(" -12 "), "-12");
        row("integer over", FieldType::Integer, 0, 0, qlonglong(1) << 31, "error");
        // 2.5 becomes 3, so integers take half away from zero here, not half to even.
        row("integer from double", FieldType::Integer, 0, 0, 2.5, "3");
        row("integer bad text", FieldType::Integer, 0, 0, QStringLiteral("12a"), "error");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so LargeInt must keep integers
        // exactly.
        row("largeint", FieldType::LargeInt, 0, 0, qlonglong(9007199254740993LL), "9007199254740993");
        row("boolean", FieldType::Boolean, 0, 0, true, "True");
        // Text uses a decimal comma, as all the expected strings show.
        row("float", FieldType::Float, 0, 0, 0.1, "0,1");
        row("string cut", FieldType::String, 5, 0, QStringLiteral("abcdefgh"), "abcde");
        row("string empty", FieldType::String, 5, 0, QString(""), "");
        row("fixedchar cut", FieldType::FixedChar, 1, 0, QStringLiteral("SN"), "S");
        row("memo lines", FieldType::Memo, 0, 0, QStringLiteral("linha 1\r\nlinha 2"), "linha 1\r\nlinha 2");
        // Currency keeps four decimals: 12.34567 rounds to 12,3457.
        row("currency", FieldType::Currency, 0, 4, 12.34567, "12,3457");
        row("bcd scale 4 keeps", FieldType::BCD, 0, 4, 12.525, "12,525");
        // Half to even: 0.125 at scale 2 keeps the even 2, while 0.375 rounds up to the even 8.
        row("bcd scale 2 half even down", FieldType::BCD, 0, 2, 0.125, "0,12");
        row("bcd scale 2 half even up", FieldType::BCD, 0, 2, 0.375, "0,38");
        // The text is read with a decimal comma as 1234.565, and half to even gives 1234,56.
        row("bcd from text", FieldType::BCD, 0, 2, QStringLiteral("1234,565"), "1234,56");
        // 1e17 needs 18 digits before the point plus 2 after, 20 in all, which exceeds precision
        // 18.
        row("bcd precision", FieldType::BCD, 0, 2, 1e17, "error");
        row("fmtbcd keeps 8", FieldType::FMTBCD, 0, 8, QStringLiteral("0.12345678"), "0,12345678");
        // The ninth decimal is a 5, and half to even keeps the 8 that precedes it.
        row("fmtbcd rounds 9th", FieldType::FMTBCD, 0, 8, QStringLiteral("0.123456785"), "0,12345678");
        row("date", FieldType::Date, 0, 0, QDate(2024, 2, 29), "29/02/2024");
        // Month 13 is refused rather than rolled into the next year.
        row("date from text", FieldType::Date, 0, 0, QStringLiteral("2024-13-01"), "error");
        row("datetime", FieldType::DateTime, 0, 0, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "02/01/2024 03:04:05");
        row("time", FieldType::Time, 0, 0, QTime(23, 59, 59), "23:59:59");
        row("blob", FieldType::Blob, 0, 0, QByteArray("\x01\x02", 2), "\x01\x02");
    }

    void fieldTypes()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, scale);
        QFETCH(QVariant, input);
        QFETCH(QString, stored);
        ClientDataSet ds;
        // This FieldDef constructor takes no precision or scale, so decimal types other than
        // Currency get precision 18 and the row's scale below; Currency keeps its own four
        // decimals.
        FieldDef def(QStringLiteral("f"), FieldType(type), size);
        if (def.isDecimal() && def.type != FieldType::Currency) {
            def.precision = 18;
            def.scale = scale;
        }
        ds.fieldDefs() = {def};
        ds.createDataSet();
        ds.append();
        Field *f = ds.fieldByName(u"f");
        QVERIFY(f->isNull());
        if (stored == u"error") {
            QVERIFY_THROWS_EXCEPTION(DataSetError, f->setValue(input));
            QVERIFY(f->isNull()); // nothing half-written
            return;
        }
        f->setValue(input);
        ds.post();
        QCOMPARE(f->asString(), stored);
        ds.edit();
        // clear() nulls the field, and asString of a null is a null QString, not empty text.
        f->clear();
        ds.post();
        QVERIFY(f->isNull());
        QCOMPARE(f->asString(), QString());
        // a packet round trip keeps the value exactly
        ds.edit();
        f->setValue(input);
        ds.post();
        ClientDataSet back;
        // A round trip through the binary form (toBinary, fromBytes, setData) must give back the
        // same text.
        back.setData(DataPacket::fromBytes(ds.data().toBinary()));
        QCOMPARE(back.fieldByName(u"f")->asString(), stored);
    }

    void decimalsStayExact()
    {
        ClientDataSet ds;
        ds.fieldDefs() = {FieldDef::decimal(QStringLiteral("q"), FieldType::BCD, 18, 4),
                          FieldDef::decimal(QStringLiteral("v"), FieldType::BCD, 18, 2)};
        ds.createDataSet();
        ds.append();
        // The long double 12.525 stored at scale 4 becomes 12.5250 with no rounding.
        ds.fieldByName(u"q")->setAsExtended(12.525L);
        ds.fieldByName(u"v")->setAsFloat(2.675); // binary 2.67499999... rounds down
        ds.post();
        QCOMPARE(ds.fieldByName(u"q")->asDecimal().toString(), QStringLiteral("12.5250"));
        QCOMPARE(ds.fieldByName(u"v")->asDecimal().toString(), QStringLiteral("2.67"));
        // The stored value is a Decimal and not a double, which is what keeps these values exact.
        QCOMPARE(ds.fieldByName(u"q")->value().metaType(), QMetaType::fromType<Decimal>());
        ds.fieldByName(u"q")->setDisplayFormat(QStringLiteral("#,##0.00"));
        ds.edit();
        ds.fieldByName(u"q")->setAsDecimal(Decimal::fromUnits(12345675, 4));
        ds.post();
        // 1234.5675 shown with two decimals rounds up to 1.234,57, with a thousands point and a
        // decimal comma.
        QCOMPARE(ds.fieldByName(u"q")->displayText(), QStringLiteral("1.234,57"));
        QCOMPARE(ds.fieldByName(u"q")->asFloat(), 1234.5675);
    }

    void textEvents()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        Field *f = ds.fieldByName(u"unidade");
        // onGetText changes displayText only when display is true, so text(), used for editing,
        // still reads SC.
        f->onGetText = [](Field &fld, QString &text, bool display) {
            if (display)
                text = u'[' + fld.asString() + u']';
        };
        // onSetText receives what setText was given and decides what is stored, here the
        // upper-case text.
        f->onSetText = [](Field &fld, const QString &text) { fld.setValue(text.toUpper()); };
        QCOMPARE(f->displayText(), QStringLiteral("[SC]"));
        QCOMPARE(f->text(), QStringLiteral("SC"));
        ds.edit();
        f->setText(QStringLiteral("kg"));
        QCOMPARE(f->asString(), QStringLiteral("KG"));
        ds.post();

        Field *p = ds.fieldByName(u"preco");
        ds.edit();
        // setText parses the edit form with a thousands point and a decimal comma, so 1.234,5
        // becomes 1234.50 at scale 2.
        p->setText(QStringLiteral("1.234,5"));
        QCOMPARE(p->asDecimal().toString(), QStringLiteral("1234.50"));
        QVERIFY_THROWS_EXCEPTION(DataSetError, p->setText(QStringLiteral("doze")));
        // Empty text sets the field to null rather than zero.
        p->setText(QString());
        QVERIFY(p->isNull());
        ds.cancel();
    }

    // ---------------------------------------------------- events
    void eventsOrder_data()
    {
        // Each row names an operation and the exact hooks it must fire, in order.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("open") << "open" << QStringList{"beforeOpen", "afterOpen", "afterScroll"};
        // Insert fires beforeScroll and a calc pass before afterInsert. Setting codigo then runs
        // validate, a new calc and change, and post's own hooks follow.
        QTest::newRow("insert+post") << "insert"
                                     << QStringList{"beforeInsert", "beforeScroll", "newRecord", "calc",
                                                    "afterInsert", "afterScroll", "validate", "calc", "change",
                                                    "beforePost", "afterPost"};
        QTest::newRow("edit+cancel") << "edit"
                                     << QStringList{"beforeEdit", "afterEdit", "beforeCancel", "afterCancel"};
        QTest::newRow("delete") << "delete"
                                << QStringList{"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"};
        // A plain move fires only the scroll pair.
        QTest::newRow("next") << "next" << QStringList{"beforeScroll", "afterScroll"};
        QTest::newRow("close") << "close" << QStringList{"beforeClose", "afterClose"};
    }

    void eventsOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        // The rows are kept as a packet so the dataset can be closed, given hooks and a calculated
        // field, and reopened through setData with the hooks in place.
        DataPacket packet = ds.data();
        ds.close();
        ds.addCalculatedField(QStringLiteral("dobro"), FieldType::Float);
        QStringList log;
        // hook(name) returns a handler that appends name to the log; only the pointer is kept, so
        // name must be a string literal.
        auto hook = [&log](const char *name) { return [&log, name](ClientDataSet &) { log << QLatin1String(name); }; };
        ds.beforeOpen = hook("beforeOpen");
        ds.afterOpen = hook("afterOpen");
        ds.beforeClose = hook("beforeClose");
        ds.afterClose = hook("afterClose");
        ds.beforeInsert = hook("beforeInsert");
        ds.afterInsert = hook("afterInsert");
        ds.beforeEdit = hook("beforeEdit");
        ds.afterEdit = hook("afterEdit");
        ds.beforePost = hook("beforePost");
        ds.afterPost = hook("afterPost");
        ds.beforeCancel = hook("beforeCancel");
        ds.afterCancel = hook("afterCancel");
        ds.beforeDelete = hook("beforeDelete");
        ds.afterDelete = hook("afterDelete");
        ds.beforeScroll = hook("beforeScroll");
        ds.afterScroll = hook("afterScroll");
        ds.onNewRecord = hook("newRecord");
        bool logCalc = false;
        // The handler always fills dobro as twice codigo, but it logs only once logCalc is set, so
        // calc passes during setData stay out of the open row's list.
        ds.onCalcFields = [&](ClientDataSet &d) {
            if (logCalc)
                log << QStringLiteral("calc");
            d.fieldByName(u"dobro")->setValue(d.fieldByName(u"codigo")->asInteger() * 2);
        };
        // setData opens the dataset, and that is what fires the open hooks.
        ds.setData(packet);
        // The first row is code 3, so dobro is 6.
        QCOMPARE(ds.fieldByName(u"dobro")->asInteger(), 6);
        // For every operation other than open, the hooks fired by setData are dropped so that only
        // the operation's own hooks are compared.
        if (operation != u"open")
            log.clear();
        logCalc = true;
        Field *codigo = ds.fieldByName(u"codigo");
        codigo->onValidate = [&log](Field &) { log << QStringLiteral("validate"); };
        codigo->onChange = [&log](Field &) { log << QStringLiteral("change"); };
        if (operation == u"insert") {
            ds.insert();
            codigo->setValue(21);
            ds.post();
            // After posting code 21, the calc pass gives 42.
            QCOMPARE(ds.fieldByName(u"dobro")->asInteger(), 42);
        } else if (operation == u"edit") {
            ds.edit();
            ds.cancel();
        } else if (operation == u"delete") {
            ds.remove();
        } else if (operation == u"next") {
            ds.next();
        } else if (operation == u"close") {
            ds.close();
        }
        QCOMPARE(log, expected);
    }

    void silentAbortAndRefusals()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        // abortSilently throws AbortError out of the hook, so remove reaches the caller with that
        // error and the row stays.
        ds.beforeDelete = [](ClientDataSet &) { abortSilently(); };
        QVERIFY_THROWS_EXCEPTION(AbortError, ds.remove());
        QCOMPARE(ds.recordCount(), 5);
        // A beforePost that throws blocks the post, and the dataset stays in Edit.
        ds.beforePost = [](ClientDataSet &d) {
            if (d.fieldByName(u"descricao")->asString().isEmpty())
                throw DataSetError(QStringLiteral("Favor informar a descrição."));
        };
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QString());
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.post());
        QCOMPARE(ds.state(), State::Edit); // still editing, nothing lost
        ds.cancel();
        Field *preco = ds.fieldByName(u"preco");
        preco->onValidate = [](Field &f) {
            if (f.asDecimal().isNegative())
                throw DataSetError(QStringLiteral("negativo"));
        };
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(DataSetError, preco->setValue(-1));
        // A throwing onValidate rejects the value, so preco keeps 32.50, the first row's price at
        // scale 2.
        QCOMPARE(preco->asDecimal().toString(), QStringLiteral("32.50"));
        ds.cancel();
    }

    // ---------------------------------------------------- change log
    void changeLog()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        const DataPacket before = ds.data();
        QCOMPARE(ds.changeCount(), 0);

        // insert then delete: no trace in the delta
        ds.appendRecord({10, QStringLiteral("temporário")});
        // The appended row is the one pending change, and the cursor sits on it with status
        // Inserted.
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(ds.updateStatus(), ClientDataSet::UpdateStatus::Inserted);
        ds.remove();
        // Removing an inserted row drops it from the log instead of logging a delete.
        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(ds.delta().rows.empty());

        // edit twice keeps the first original
        ds.first();
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("primeira"));
        ds.post();
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(QStringLiteral("segunda"));
        ds.post();
        QCOMPARE(ds.updateStatus(), ClientDataSet::UpdateStatus::Modified);
        DataPacket delta = ds.delta();
        QCOMPARE(delta.rows.size(), size_t(1));
        QCOMPARE(delta.rows[0].status, RowStatus::Modified);
        // The original is the value before the first edit, Cimento, not primeira.
        QCOMPARE(delta.rows[0].original[1].toString(), QStringLiteral("Cimento"));
        QCOMPARE(delta.rows[0].values[1].toString(), QStringLiteral("segunda"));
        // changed(i) compares values with originals column by column: the description differs and
        // the code does not.
        QVERIFY(delta.rows[0].changed(1));
        QVERIFY(!delta.rows[0].changed(0));

        // an edit that changes nothing is no change
        ds.next();
        ds.edit();
        ds.fieldByName(u"descricao")->setValue(ds.fieldByName(u"descricao")->value());
        ds.post();
        // Setting a field to its own value and posting logs nothing, so the count stays at 1.
        QCOMPARE(ds.changeCount(), 1);

        // delete, insert; then cancel updates restores exactly
        ds.remove();
        // The price is given as the text 1,5, read with a decimal comma.
        ds.insertRecord({11, QStringLiteral("novo"), QStringLiteral("1,5")});
        // Three pending changes: the first row's edit, the delete and the insert.
        QCOMPARE(ds.changeCount(), 3);
        delta = ds.delta();
        QCOMPARE(delta.rows.size(), size_t(3));
        ds.cancelUpdates();
        QCOMPARE(ds.changeCount(), 0);
        // cancelUpdates restores the packet exactly, down to the same binary bytes.
        QVERIFY(ds.data() == before);
        QCOMPARE(ds.data().toBinary(), before.toBinary());

        // revert one row
        ds.first();
        ds.edit();
        ds.fieldByName(u"unidade")->setValue(QStringLiteral("KG"));
        ds.post();
        ds.next();
        ds.remove();
        ds.first();
        // revertRecord undoes only the current row's edit; the delete of the second row stays, so
        // one change remains.
        ds.revertRecord();
        QCOMPARE(ds.fieldByName(u"unidade")->asString(), QStringLiteral("SC"));
        QCOMPARE(ds.changeCount(), 1);

        // merge makes the changes the new originals
        ds.mergeChangeLog();
        QCOMPARE(ds.changeCount(), 0);
        // The merged delete leaves 4 of the 5 rows.
        QCOMPARE(ds.recordCount(), 4);
        QVERIFY(ds.delta().rows.empty());

        // unlogged changes leave no trace
        ds.setLogChanges(false);
        ds.appendRecord({12, QStringLiteral("fora do log")});
        // With logging off, the row is appended but nothing is counted.
        QCOMPARE(ds.changeCount(), 0);
    }

    void pendingLogSurvivesPackets()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ds.edit();
        ds.fieldByName(u"preco")->setValue(QStringLiteral("1.234,56"));
        ds.post();
        ds.last();
        ds.remove();
        // Three pending changes (an edit, a delete and an insert), one of them with a CRLF value
        // that both formats must keep.
        ds.appendRecord({20, QStringLiteral("novo\r\nduas linhas")});
        for (auto format : {DataPacket::Format::Binary, DataPacket::Format::Xml}) {
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            ds.saveToStream(buffer, format);
            // written straight from the rows: the same bytes as from a packet
            QCOMPARE(buffer.data(), format == DataPacket::Format::Xml ? ds.data().toXml() : ds.data().toBinary());
            buffer.seek(0);
            ClientDataSet back;
            back.loadFromStream(buffer);
            // The loaded dataset has the same three changes and five visible rows: five originals,
            // minus one deleted, plus one inserted.
            QCOMPARE(back.changeCount(), 3);
            QCOMPARE(back.recordCount(), 5);
            QVERIFY(back.delta() == ds.delta());
            back.cancelUpdates();
            QCOMPARE(back.recordCount(), 5);
            back.first();
            // Undoing restores the first price, shown as 32,5.
            QCOMPARE(back.fieldByName(u"preco")->asString(), QStringLiteral("32,5"));
        }
    }

    // A change log saved without the rows' originals (packets built by hand)
    // loads with what the rows were read as, and can still be undone.
    void changeLogWithoutOriginalsLoads_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("binary") << int(DataPacket::Format::Binary);
        QTest::newRow("xml") << int(DataPacket::Format::Xml);
    }

    void changeLogWithoutOriginalsLoads()
    {
        QFETCH(int, format);
        DataPacket p;
        p.fields = {FieldDef(QStringLiteral("codigo"), FieldType::Integer),
                    FieldDef(QStringLiteral("descricao"), FieldType::String, 20)};
        p.appendRow({1, QStringLiteral("mudada")}, RowStatus::Modified);
        p.appendRow({2, QStringLiteral("apagada")}, RowStatus::Deleted);
        p.appendRow({3, QStringLiteral("nova")}, RowStatus::Inserted);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        p.save(buffer, DataPacket::Format(format));
        buffer.seek(0);
        ClientDataSet ds;
        ds.loadFromStream(buffer);
        // All three rows count as changes, but the deleted one is hidden, which leaves two visible
        // rows.
        QCOMPARE(ds.changeCount(), 3);
        QCOMPARE(ds.recordCount(), 2);
        DataPacket delta = ds.delta();
        QCOMPARE(delta.rows.size(), size_t(3));
        // With no saved originals, the modified row's original is what it was read as, so no
        // column shows as changed.
        QVERIFY(!delta.rows[0].changed(1));
        // The deleted row's original value is its value as read, apagada.
        QCOMPARE(delta.rows[1].originalValue(1).toString(), QStringLiteral("apagada"));
        ds.cancelUpdates();
        QCOMPARE(ds.changeCount(), 0);
        // Undoing drops the inserted row and restores the deleted one, so there are still two
        // rows, with apagada last.
        QCOMPARE(ds.recordCount(), 2);
        ds.last();
        QCOMPARE(ds.fieldByName(u"descricao")->asString(), QStringLiteral("apagada"));
    }

    // Files are written in pieces: a value bigger than a piece still comes
    // back whole, and a device that refuses the bytes is an error.
    void packetsAreWrittenInPieces_data() { changeLogWithoutOriginalsLoads_data(); }

    void packetsAreWrittenInPieces()
    {
        QFETCH(int, format);
        ClientDataSet ds;
        ds.fieldDefs() = {FieldDef(QStringLiteral("codigo"), FieldType::Integer),
                          FieldDef(QStringLiteral("texto"), FieldType::Memo)};
        ds.createDataSet();
        // At two bytes each the text takes about 1,400,000 bytes, above the 1 << 20 = 1,048,576
        // checked below.
        const QString big = QString(700000, QChar(0x0161)) + QStringLiteral("<fim>"); // beyond Latin-1: two bytes each
        for (int i = 0; i < 3; ++i)
            ds.appendRecord({i, i == 1 ? big : QStringLiteral("linha %1").arg(i)});
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ds.saveToStream(buffer, DataPacket::Format(format));
        QVERIFY(buffer.size() > 1 << 20); // more than one piece
        buffer.seek(0);
        ClientDataSet back;
        back.loadFromStream(buffer);
        // Equality of the packets shows that the big value was rejoined whole across the pieces.
        QVERIFY(back.data() == ds.data());

        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        // A buffer opened read only refuses the bytes, and the save must end in a DataSetError.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.saveToStream(readOnly, DataPacket::Format(format)));
        QTemporaryDir dir;
        // The folder nada does not exist inside the new temporary directory, so the file cannot be
        // created.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.saveToFile(dir.filePath(QStringLiteral("nada/x.dat")),
                                                              DataPacket::Format(format)));
    }

    void clonesShareRows()
    {
        ClientDataSet ds;
        makeItems(ds, sampleItems());
        ClientDataSet clone;
        // The clone shares rows with ds, as the checks below show, while its cursor moves on its
        // own.
        clone.cloneCursor(&ds, true);
        QCOMPARE(clone.recordCount(), 5);
        clone.last();
        QCOMPARE(ds.recNo(), 1); // cursors move independently
        clone.edit();
        clone.fieldByName(u"descricao")->setValue(QStringLiteral("mudada no clone"));
        clone.post();
        ds.last();
        QCOMPARE(ds.fieldByName(u"descricao")->asString(), QStringLiteral("mudada no clone"));
        ds.appendRecord({30, QStringLiteral("nova")});
        QCOMPARE(clone.recordCount(), 6);
        // The change log is shared too: the clone's edit plus the append on ds make 2.
        QCOMPARE(ds.changeCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
