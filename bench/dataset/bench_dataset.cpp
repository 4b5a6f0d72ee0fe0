// Speed of the client dataset at the size of a real price base, each figure
// beside a baseline measured in the same run.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataBroker.h"
#include "platform/dataset/Decimal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Row count shared by the source, the dataset and the checks after loading and opening, which
// print a line when the count differs.
constexpr int kRows = 200000;

// Eight unit codes; makeSource picks one per row with rnd() % 8, so the filter on M3 starts from
// roughly an eighth of the rows before the price test.
const char *kUnits[] = {"M3", "KG", "H", "UN", "M2", "L", "SC", "T"};

struct Source
{
    std::vector<std::vector<QVariant>> rows;
};

// Builds the rows once, before any timing, in the column order of defs(): code, source,
// description, unit, price with scale 2, quantity with scale 8, date, flag, float factor and memo.
// The baselines read these rows directly, so they and the dataset see identical values.
Source makeSource()
{
    Source s;
    s.rows.reserve(kRows);
    // Fixed seed with an unsigned linear congruential step: wrap-around modulo 2^32 is defined,
    // and every run generates the same rows, so figures from run to run measure the same data.
    uint32_t seed = 12345;
    auto rnd = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < kRows; ++i) {
        std::vector<QVariant> r;
        r.reserve(10);
        r.emplace_back(i + 1);
        r.emplace_back(QStringLiteral("SRC%1").arg(rnd() % 5));
        r.emplace_back(QStringLiteral("Insumo %1 de construção civil, tipo %2").arg(rnd() % 100000).arg(i % 7));
        r.emplace_back(QString::fromLatin1(kUnits[rnd() % 8]));
        r.emplace_back(QVariant::fromValue(Decimal::fromUnits(int64_t(rnd() % 10000000), 2)));
        r.emplace_back(QVariant::fromValue(Decimal::fromUnits(int64_t(rnd() % 1000000000), 8)));
        r.emplace_back(QDate(2020, 1, 1).addDays(rnd() % 1500));
        r.emplace_back(bool(rnd() % 2));
        r.emplace_back(double(rnd() % 100000) / 7.0);
        // The memo is null on rows where i % 10 == 0, that is 20,000 of the 200,000; the null
        // counts compared after loading rest on this.
        r.emplace_back(i % 10 == 0 ? QVariant() : QVariant(QStringLiteral("obs\nlinha %1").arg(i)));
        s.rows.push_back(std::move(r));
    }
    return s;
}

FieldDefs defs()
{
    // Field order must match the column order of makeSource, because append sets values by
    // position; the decimal fields' scales 2 and 8 match the scales given to Decimal::fromUnits.
    return {FieldDef(QStringLiteral("insu_nr_codigo"), FieldType::Integer, 0, true),
            FieldDef(QStringLiteral("font_sg_fonte"), FieldType::String, 8),
            FieldDef(QStringLiteral("insu_tx_descricao"), FieldType::String, 120),
            FieldDef(QStringLiteral("unid_sg_unidade"), FieldType::String, 4),
            FieldDef::decimal(QStringLiteral("inpr_vl_preco"), FieldType::BCD, 18, 2),
            FieldDef::decimal(QStringLiteral("comp_qn_quantidade"), FieldType::FMTBCD, 18, 8),
            FieldDef(QStringLiteral("inpr_dt_referencia"), FieldType::Date),
            FieldDef(QStringLiteral("insu_in_ativo"), FieldType::Boolean),
            FieldDef(QStringLiteral("fator"), FieldType::Float),
            FieldDef(QStringLiteral("insu_tx_observacao"), FieldType::Memo)};
}

// Time since the last start() in milliseconds, taken from nanoseconds for sub-millisecond
// resolution: 2,500,000 ns gives 2.5.
double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Figures mean little on a busy machine: say how busy it was.
void printLoad(const char *when)
{
    // Where the file cannot be opened nothing is printed. readLine keeps the file's newline, which
    // is why the format ends without one.
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s", when, f.readLine().constData());
}

// A server that has the rows ready in their wire form.
class WireBroker : public DataBroker
{
public:
    // Bytes that open and openCbor hand back whatever the provider, parameters or command; they
    // must be set before the client opens. The other overrides do nothing and return empty
    // results.
    QByteArray cbor;
    DataPacket open(const QString &, Params &, const QString &) override { return DataPacket::fromCbor(cbor); }
    QByteArray openCbor(const QString &, Params &, const QString &) override { return cbor; }
    Params fetchParams(const QString &, const QString &) override { return {}; }
    void execute(const QString &, Params &, const QString &) override {}
    std::vector<ReconcileError> applyUpdates(const QString &, const DataPacket &, int, const QString &) override
    {
        return {};
    }
};

bool allOk = true;

void report(const char *what, double value, const char *baseName, double baseline, double maxRatio)
{
    // A zero baseline gives ratio 0, which passes any ratio target.
    double ratio = baseline > 0 ? value / baseline : 0;
    // A figure passes when it is under 1000 ms and, if maxRatio is positive, no more than maxRatio
    // times the baseline: 120 ms against 50 ms is x2.40, passing a target of 3. With maxRatio 0
    // only the 1000 ms cap is checked.
    bool ok = value < 1000.0 && (maxRatio <= 0 || ratio <= maxRatio);
    // A miss sticks for the rest of the run; it changes only the closing line, never the exit
    // code.
    allOk = allOk && ok;
    std::printf("%-34s %9.1f ms   %-34s %9.1f ms   x%-6.2f %s\n", what, value, baseName, baseline, ratio,
                ok ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Source src = makeSource();
    QElapsedTimer t;
    std::printf("%d rows x 10 fields\n", kRows);
    printLoad("at start");

    // append
    t.start();
    // Baseline: copying every source row into a fresh vector.
    std::vector<std::vector<QVariant>> copy;
    copy.reserve(kRows);
    for (const auto &r : src.rows)
        copy.push_back(r);
    double baseAppend = ms(t);
    ClientDataSet ds;
    ds.fieldDefs() = defs();
    ds.createDataSet();
    // Logging is set before the timer starts, and controls stay disabled for the whole loop and
    // are enabled only after it, so both settings hold for every appended row.
    ds.setLogChanges(false);
    t.start();
    ds.disableControls();
    for (const auto &r : src.rows) {
        ds.append();
        for (int i = 0; i < 10; ++i)
            ds.field(i)->setValue(r[size_t(i)]);
        ds.post();
    }
    ds.enableControls();
    report("append (field by field, post)", ms(t), "copy rows into vectors", baseAppend, 0);

    // index on two fields
    t.start();
    // Baseline key: unit text, price as raw integer units and the row number; the row number makes
    // every tuple distinct, so the sort order is fully defined.
    std::vector<std::tuple<QString, qint64, int>> keys;
    keys.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        keys.emplace_back(src.rows[size_t(i)][3].toString(), src.rows[size_t(i)][4].value<Decimal>().units(), i);
    std::sort(keys.begin(), keys.end());
    double baseSort = ms(t);
    t.start();
    // Timed together: building the index and making it current, against the baseline sort with a
    // target of x3.
    ds.addIndex(QStringLiteral("ASC_UNID_PRECO"), QStringLiteral("unid_sg_unidade;inpr_vl_preco"));
    ds.setIndexName(QStringLiteral("ASC_UNID_PRECO"));
    report("index unidade;preco", ms(t), "std::sort of key tuples", baseSort, 3);

    // locate (the last row: a full scan)
    QString wanted = src.rows.back()[2].toString();
    t.start();
    // pos stays -1 if no row starts with the wanted text; since rnd() % 100000 and i % 7 can
    // repeat, an earlier row with the same description stops the scan there.
    int pos = -1;
    for (int i = 0; i < kRows; ++i)
        if (src.rows[size_t(i)][2].toString().startsWith(wanted, Qt::CaseInsensitive)) {
            pos = i;
            break;
        }
    double baseLocate = ms(t);
    t.start();
    // Options match the baseline, where startsWith with case ignored stands for a partial,
    // case-insensitive key.
    bool found = ds.locate(QStringLiteral("insu_tx_descricao"), wanted, CaseInsensitive | PartialKey);
    report("locate partial, case-insensitive", ms(t), "scan of the source rows", baseLocate, 0);
    // This only prints; a miss leaves the timing already reported.
    if (!found || pos < 0)
        std::printf("locate failed\n");

    // filter
    Decimal limit = Decimal::fromInt(50000, 2);
    t.start();
    int baseCount = 0;
    for (const auto &r : src.rows)
        if (r[3].toString() == u"M3" && r[4].value<Decimal>() > limit)
            ++baseCount;
    double baseFilter = ms(t);
    t.start();
    ds.setFilter(QStringLiteral("unid_sg_unidade = 'M3' AND inpr_vl_preco > 50000"));
    ds.setFiltered(true);
    // recordCount is read inside the timed span, so the figure includes whatever work the filter
    // does before counting.
    int count = ds.recordCount();
    report("filter unidade and preco", ms(t), "the same test in C++", baseFilter, 0);
    // Check against the baseline's count; a mismatch prints a line but does not mark the figure
    // SLOW.
    if (count != baseCount)
        std::printf("filter counted %d, expected %d\n", count, baseCount);
    // Turning the filter off lets the packets below hold all 200,000 rows.
    ds.setFiltered(false);

    // packets
    QTemporaryDir dir;
    // Binary first, then XML, each giving save, load and first-read figures beside plain file
    // writes and reads.
    for (auto format : {DataPacket::Format::Binary, DataPacket::Format::Xml}) {
        bool xml = format == DataPacket::Format::Xml;
        QString path = dir.filePath(xml ? QStringLiteral("p.xml") : QStringLiteral("p.bin"));
        t.start();
        ds.saveToFile(path, format);
        double save = ms(t);
        QFile f(path);
        t.start();
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        f.close();
        double read = ms(t);
        t.start();
        // Baseline for saving: writing the saved file's bytes to another file in the same folder.
        QFile w(dir.filePath(QStringLiteral("copy")));
        w.open(QIODevice::WriteOnly);
        w.write(bytes);
        w.close();
        double write = ms(t);
        // This machine's figures swing with its neighbours: the best of
        // three, read and load taking turns, for both.
        auto back = std::make_unique<ClientDataSet>();
        double load = 1e9;
        // Round 0 reuses the read timed above; rounds 1 and 2 read the file again, so reads and
        // loads alternate and each keeps its best of three.
        for (int k = 0; k < 3; ++k) {
            if (k) {
                QFile again(path);
                t.start();
                again.open(QIODevice::ReadOnly);
                QByteArray b = again.readAll();
                read = std::min(read, ms(t));
            }
            // A fresh dataset each round, so every load starts empty; back keeps the last one for
            // the row check and the first read.
            back = std::make_unique<ClientDataSet>();
            t.start();
            back->loadFromFile(path);
            load = std::min(load, ms(t));
        }
        char label[64];
        std::snprintf(label, sizeof label, "save %s packet (%.1f MB)", xml ? "XML" : "binary", bytes.size() / 1e6);
        report(label, save, "write the same bytes", write, 0);
        std::snprintf(label, sizeof label, "load %s packet", xml ? "XML" : "binary");
        report(label, load, "read the file into memory", read, 3);
        if (back->recordCount() != kRows)
            std::printf("loaded %d rows\n", back->recordCount());
        // A loaded row is decoded when first read: what reading them all
        // the first time costs (no target of its own).
        auto readEvery = [](ClientDataSet &d) {
            size_t nulls = 0;
            for (int r = 0; r < d.recordCount(); ++r)
                for (int f = 0; f < d.fieldCount(); ++f)
                    nulls += d.valueAt(r, f).isNull();
            return nulls;
        };
        t.start();
        const size_t nullsLoaded = readEvery(*back);
        double firstRead = ms(t);
        t.start();
        // The dataset built in memory is read second as the baseline; its rows never went through
        // a packet. The two null counts are compared and a difference is printed.
        const size_t nullsBuilt = readEvery(ds);
        double read2 = ms(t);
        std::snprintf(label, sizeof label, "first read of every %s row", xml ? "XML" : "binary");
        report(label, firstRead, "reading rows built in memory", read2, 0);
        if (nullsLoaded != nullsBuilt)
            std::printf("read %zu nulls, expected %zu\n", nullsLoaded, nullsBuilt);
    }
    // what a client does with the rows a server sends (no target of its own)
    {
        WireBroker broker;
        // CBOR packet of the dataset's rows; filtering was turned off above, so every row goes
        // out.
        broker.cbor = ds.data().toCbor();
        t.start();
        // Baseline: a deep copy of the CBOR bytes, the constructor from pointer and size copying
        // them.
        QByteArray received(broker.cbor.constData(), broker.cbor.size());
        double copy = ms(t);
        ClientDataSet back;
        // The client opens through the in-memory broker, which ignores the provider name, so the
        // timed open covers decoding and loading the packet.
        back.setBroker(&broker);
        back.setProviderName(QStringLiteral("dspInsumo"));
        t.start();
        back.open();
        char label[64];
        std::snprintf(label, sizeof label, "open from CBOR rows (%.1f MB)", received.size() / 1e6);
        report(label, ms(t), "copy the same bytes", copy, 0);
        if (back.recordCount() != kRows)
            std::printf("opened %d rows\n", back.recordCount());
    }
    printLoad("at end");
    // The exit code stays 0 either way; the SLOW lines and this summary are the result.
    std::printf(allOk ? "all within targets\n" : "SOME FIGURES MISS THEIR TARGETS\n");
    return 0;
}
