/*
 * Shared routines: login reset, message boxes, rounding and number conversion, machine facts,
 * delimited-text splitting, zlib compression and amounts in words. ExibeMensagem closes the wait
 * dialog, then calls the hook set with DefineMostraMensagem, or shows a modal QMessageBox when
 * none is set. The Arredonda overloads funnel variants and decimals into the long double version,
 * which rounds half away from zero from a 15-significant-digit decimal text. ValorExtenso splits
 * an amount into three-digit groups and joins the words CentenaExtenso gives for each.
 */
#include "framework/Rotinas.h"

#include "framework/DlgEsperaFrm.h"

#include <QApplication>
#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>

#include <zlib.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// ---- Login state ----

void LimpaEstadoLogin()
{
    // Empties the five login globals.
    NomeUsuario.clear();
    LoginUsuario.clear();
    SenhaUsuario.clear();
    PerfilUsuario.clear();
    TipoBancoDados.clear();
}

// ---- Messages ----

namespace {

MostraMensagemFn &mostraMensagem()
{
    // A function-local static starts empty, and empty means the real message box is used.
    static MostraMensagemFn fn;
    return fn;
}

ResultadoMensagem caixaDeMensagem(const QString &mensagem, TipoMensagem tipo, BotoesMensagem botoes)
{
    QWidget *janela = QApplication::activeWindow();
    // The wait dialog may still be the active window after it is closed; a hidden window must not
    // own the box, so the box then has no parent.
    if (janela && (janela == DlgEsperaForm || !janela->isVisible()))
        janela = nullptr; // the wait dialog has just been closed
    QMessageBox caixa(janela);
    switch (tipo) {
    case mtWarning:
        caixa.setIcon(QMessageBox::Warning);
        caixa.setWindowTitle(QStringLiteral("Aviso"));
        break;
    case mtError:
        caixa.setIcon(QMessageBox::Critical);
        caixa.setWindowTitle(QStringLiteral("Erro"));
        break;
    case mtInformation:
        caixa.setIcon(QMessageBox::Information);
        caixa.setWindowTitle(QStringLiteral("Informação"));
        break;
    case mtConfirmation:
        caixa.setIcon(QMessageBox::Question);
        caixa.setWindowTitle(QStringLiteral("Confirmação"));
        break;
    }
    caixa.setText(mensagem);
    QPushButton *padrao = nullptr;
    switch (botoes) {
    case mbOK:
        padrao = caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        // With OK alone, Escape also answers OK.
        caixa.setEscapeButton(padrao);
        break;
    case mbYesNo:
        padrao = caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        // Escape answers No here and Cancel in the three-button box; Sim is the default in both.
        caixa.setEscapeButton(caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole));
        break;
    case mbYesNoCancel:
        padrao = caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        caixa.setEscapeButton(caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
        break;
    }
    caixa.setDefaultButton(padrao);
    caixa.exec();
    auto *clicado = caixa.clickedButton();
    // A box closed without a click gives the least committing answer for its buttons: OK, No or
    // Cancel.
    if (!clicado)
        return botoes == mbOK ? mrOk : (botoes == mbYesNo ? mrNo : mrCancel);
    switch (caixa.buttonRole(clicado)) {
    case QMessageBox::YesRole:
        return mrYes;
    case QMessageBox::NoRole:
        return mrNo;
    case QMessageBox::RejectRole:
        return mrCancel;
    default:
        return mrOk;
    }
}

} // namespace

MostraMensagemFn DefineMostraMensagem(MostraMensagemFn fn)
{
    // The current hook is moved out before the new one is stored, so the caller gets back the one
    // to restore later, as MensagensInterceptadas does on destruction.
    MostraMensagemFn anterior = std::move(mostraMensagem());
    mostraMensagem() = std::move(fn);
    return anterior;
}

ResultadoMensagem ExibeMensagem(QWidget *, const QString &mensagem, TipoMensagem tipo,
                                BotoesMensagem botoes, int)
{
    // The wait dialog is closed before any display, hook or not, so a test hook sees the same
    // order as the real box.
    try {
        if (DlgEsperaForm)
            DlgEsperaForm->close();
    } catch (...) {
        // A wait dialog that cannot close must not hide the message.
    }
    if (mostraMensagem())
        return mostraMensagem()(mensagem, tipo, botoes);
    return caixaDeMensagem(mensagem, tipo, botoes);
}

// ---- Numbers ----

namespace {

constexpr long double kPotencias[9] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L,
                                       100000.0L, 1000000.0L, 10000000.0L, 100000000.0L};

bool ehInteiro(int tipo)
{
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A text as a number: '.' or ',' as the decimal separator.
std::optional<double> textoParaNumero(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty() || (t.contains(u'.') && t.contains(u',')))
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

int64_t ArredondaInteiro(long double valor)
{
    if (std::isnan(valor))
        throw std::overflow_error("ArredondaInteiro: valor não numérico");
    // Adds or subtracts a half, then truncates, so halves go away from zero: 2.5 gives 3 and -2.5
    // gives -3.
    const long double r = std::trunc(valor < 0 ? valor - 0.5L : valor + 0.5L);
    constexpr long double limite = 9223372036854775808.0L; // 2^63
    // 2^63 is exact in long double; the accepted range is [-2^63, 2^63), which int64_t holds.
    if (r >= limite || r < -limite)
        throw std::overflow_error("ArredondaInteiro: valor fora da faixa");
    return static_cast<int64_t>(r);
}

long double PotenciaDez(int expoente)
{
    if (expoente >= 0 && expoente <= 8)
        return kPotencias[expoente];
    long double r = 1.0L;
    for (int i = 0; i < std::abs(expoente); ++i)
        r *= 10.0L;
    // Negative exponents give the reciprocal: PotenciaDez(-2) is 0.01.
    return expoente < 0 ? 1.0L / r : r;
}

long double Arredonda(long double valor, int decimais)
{
    // NaN and infinities round to 0.
    if (!std::isfinite(valor))
        return 0.0L;
    // Negative places and places beyond Decimal's scale use plain scaling: 1234 with -2 becomes
    // 12.34, then 12, then 1200. An overflow in ArredondaInteiro gives 0.
    if (decimais < 0 || decimais > Decimal::MaxScale) {
        try {
            const long double p = PotenciaDez(decimais);
            return static_cast<long double>(ArredondaInteiro(valor * p)) / p;
        } catch (...) {
            return 0.0L;
        }
    }
    // The value at 15 significant digits: mantissa m (15 digits) x 10^(e-14).
    // Only digits and the exponent are read, so the locale's decimal
    // separator does not matter.
    char texto[64];
    // One digit, the point and 14 more make a 15-digit mantissa: 2.675 prints as
    // 2.67500000000000e+00, so m = 267500000000000 and e = 0.
    std::snprintf(texto, sizeof texto, "%.14Le", valor);
    const bool negativo = texto[0] == '-';
    const char *p = texto + (negativo ? 1 : 0);
    int64_t m = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            m = m * 10 + (*p - '0');
    }
    const int e = *p == 'e' ? std::atoi(p + 1) : 0;
    // For 2.675 at 2 places, 0 - 14 + 2 = -12, so 12 of m's digits are cut.
    const int deslocamento = e - 14 + decimais; // m x 10^deslocamento units of 10^-decimais
    if (deslocamento >= 0) {
        // Nothing beyond the places asked: the value at 15 digits, built
        // without the C library's locale-dependent parsing.
        const long double mantissa = negativo ? -static_cast<long double>(m) : static_cast<long double>(m);
        return e >= 14 ? mantissa * PotenciaDez(e - 14) : mantissa / PotenciaDez(14 - e);
    }
    const int cortados = -deslocamento;
    if (cortados > 15)
        return 0.0L; // below half a unit of the last place
    int64_t divisor = 1;
    for (int i = 0; i < cortados; ++i)
        divisor *= 10;
    int64_t q = m / divisor;
    // Half or more of the divisor rounds the magnitude up. With m = 267500000000000 and divisor
    // 10^12, q is 267; the remainder 5×10^11 doubled equals the divisor, so q becomes 268 and the
    // result is 2.68.
    if ((m % divisor) * 2 >= divisor)
        ++q;
    // A plain 0 keeps a tiny negative value from giving -0.
    if (q == 0)
        return 0.0L;
    const long double r = static_cast<long double>(q) / PotenciaDez(decimais);
    return negativo ? -r : r;
}

Decimal Arredonda(const Decimal &valor, int decimais)
{
    return valor.rounded(decimais, Decimal::Rounding::HalfAwayFromZero);
}

long double Arredonda(const QVariant &valor, int decimais)
{
    try {
        // Invalid or null variants give 0, and so does any exception in the conversions below.
        if (!valor.isValid() || valor.isNull())
            return 0.0L;
        const QMetaType tipo = valor.metaType();
        if (tipo == QMetaType::fromType<Decimal>()) {
            const auto d = valor.value<Decimal>();
            // Places that Decimal cannot hold fall back to long double scaling.
            if (decimais < 0 || decimais > Decimal::MaxScale)
                return Arredonda(d.toLongDouble(), decimais);
            return Arredonda(d, decimais).toLongDouble();
        }
        if (tipo == QMetaType::fromType<long double>())
            return Arredonda(valor.value<long double>(), decimais);
        if (ehInteiro(tipo.id())) {
            // ULongLong is read unsigned, so values above the int64 range keep their magnitude.
            const long double inteiro = tipo.id() == QMetaType::ULongLong
                ? static_cast<long double>(valor.toULongLong())
                : static_cast<long double>(valor.toLongLong());
            // An integer has no fraction, so zero or more places return it as is; only negative
            // places round it, e.g. 1234 with -2 gives 1200.
            return decimais >= 0 ? inteiro : Arredonda(inteiro, decimais);
        }
        // Text is parsed with '.' or ',' whatever the locale; text that is not a number gives 0.
        if (tipo.id() == QMetaType::QString) {
            const auto numero = textoParaNumero(valor.toString());
            return numero ? Arredonda(static_cast<long double>(*numero), decimais) : 0.0L;
        }
        bool ok = false;
        const double d = valor.toDouble(&ok);
        // Other types use QVariant's own conversion; unconvertible ones give 0.
        return ok ? Arredonda(static_cast<long double>(d), decimais) : 0.0L;
    } catch (...) {
        return 0.0L;
    }
}

double VariantParaFloat(const QVariant &valor)
{
    // Dates, times, booleans, chars and byte arrays give 0 instead of QVariant's own conversion of
    // them.
    if (!valor.isValid() || valor.isNull())
        return 0.0;
    const QMetaType tipo = valor.metaType();
    switch (tipo.id()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::QByteArray:
        return 0.0;
    default:
        break;
    }
    if (tipo == QMetaType::fromType<Decimal>())
        return valor.value<Decimal>().toDouble();
    if (tipo == QMetaType::fromType<long double>())
        return static_cast<double>(valor.value<long double>());
    if (tipo.id() == QMetaType::QString) {
        if (const auto numero = textoParaNumero(valor.toString()))
            return *numero;
    } else {
        bool ok = false;
        const double d = valor.toDouble(&ok);
        if (ok)
            return d;
    }
    // Only text that is not a number and types with no double conversion get here.
    throw std::invalid_argument(
        QStringLiteral("'%1' não é um valor numérico válido").arg(valor.toString()).toStdString());
}

QVariant SeNulo(const QVariant &valor, const QVariant &padrao)
{
    if (!valor.isValid() || valor.isNull())
        return padrao;
    // An empty byte array counts as null, so an empty blob takes the default.
    if (valor.metaType().id() == QMetaType::QByteArray && valor.toByteArray().isEmpty())
        return padrao;
    return valor;
}

// ---- The machine ----

QString DiretorioSistema()
{
    return QStringLiteral("/usr/lib");
}

QString DiretorioTemporario()
{
    // A trailing '/' is ensured so a file name can be appended directly.
    QString pasta = QDir::tempPath();
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

QString NomeComputador()
{
    return QSysInfo::machineHostName();
}

QString EnderecoIP()
{
    addrinfo dicas{};
    dicas.ai_family = AF_INET;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo *lista = nullptr;
    // Resolves the machine's own name to IPv4 stream addresses; a resolution failure gives an
    // empty string.
    if (getaddrinfo(NomeComputador().toLocal8Bit().constData(), nullptr, &dicas, &lista) != 0)
        return QString();
    QString endereco;
    // Each address overwrites the previous one, so the last in the list is returned.
    for (addrinfo *a = lista; a; a = a->ai_next) {
        char texto[INET_ADDRSTRLEN] = {};
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, texto, sizeof texto))
            endereco = QString::fromLatin1(texto);
    }
    freeaddrinfo(lista);
    return endereco;
}

// ---- Texts ----

void SeparaTexto(QChar delimitador, const QString &texto, QStringList &lista, bool delimitadorEstrito)
{
    // Splits on the delimiter, with double-quoted items where a doubled quote is a literal quote.
    // Unless strict, codes 1 to 32 around items are skipped and also end an unquoted item. Empty
    // text gives an empty list.
    lista.clear();
    const qsizetype n = texto.size();
    auto branco = [&](qsizetype i) {
        return !delimitadorEstrito && i < n && texto[i].unicode() >= 1 && texto[i].unicode() <= u' ';
    };
    qsizetype i = 0;
    while (branco(i))
        ++i;
    while (i < n) {
        QString item;
        // A quoted item runs to its closing quote: '"a""b"' gives 'a"b'. Text after the closing
        // quote starts a new item, so '"a"b,c' gives 'a', 'b', 'c'.
        if (texto[i] == u'"') {
            ++i;
            while (i < n) {
                if (texto[i] == u'"') {
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            const qsizetype inicio = i;
            // Outside strict mode a blank also ends an item, so 'a b,c' gives 'a', 'b', 'c'.
            while (i < n && texto[i] != delimitador
                   && (delimitadorEstrito || texto[i].unicode() > u' '))
                ++i;
            item = texto.mid(inicio, i - inicio);
        }
        lista.append(item);
        while (branco(i))
            ++i;
        // Two delimiters in a row give an empty item, so 'a,,b' gives 'a', '', 'b'; a delimiter as
        // the last character adds an empty final item, so 'a,' gives 'a', ''.
        if (i < n && texto[i] == delimitador) {
            if (i + 1 == n)
                lista.append(QString());
            do {
                ++i;
            } while (branco(i));
        }
    }
}

// ---- Streams ----

QByteArray CompactaBytes(const QByteArray &dados)
{
    // compressBound is the largest possible output, so one compress2 call fits; the buffer is then
    // cut to the real size.
    uLongf tamanho = compressBound(static_cast<uLong>(dados.size()));
    QByteArray saida(static_cast<qsizetype>(tamanho), Qt::Uninitialized);
    const int r = compress2(reinterpret_cast<Bytef *>(saida.data()), &tamanho,
                            reinterpret_cast<const Bytef *>(dados.constData()),
                            static_cast<uLong>(dados.size()), Z_DEFAULT_COMPRESSION);
    if (r != Z_OK)
        throw std::runtime_error(std::string("Erro ao compactar dados (zlib: ") + zError(r) + ")");
    saida.resize(static_cast<qsizetype>(tamanho));
    return saida;
}

QByteArray DescompactaBytes(const QByteArray &dados)
{
    // Empty input gives empty output rather than a zlib error.
    if (dados.isEmpty())
        return QByteArray();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("Erro ao descompactar dados (zlib: inflateInit)");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    QByteArray saida;
    // The inflated size is not known in advance, so output is inflated into a 64 KiB block and
    // appended piece by piece.
    char bloco[65536];
    int r = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef *>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        saida.append(bloco, static_cast<qsizetype>(sizeof bloco - z.avail_out));
        // Z_OK with all input used and room left means inflate wants more data that does not
        // exist; the truncated stream is reported as a data error.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            r = Z_DATA_ERROR; // the stream ends before its end marker
            break;
        }
    } while (r != Z_STREAM_END);
    // z.msg is read before inflateEnd; when set, it names the fault more precisely than zError.
    const char *mensagem = z.msg;
    inflateEnd(&z);
    if (r != Z_STREAM_END)
        throw std::runtime_error(std::string("Erro ao descompactar dados (zlib: ")
                                 + (mensagem ? mensagem : zError(r)) + ")");
    return saida;
}

void CompactaStream(QIODevice &origem, QIODevice &destino)
{
    // The whole source from offset 0 is read into memory and compressed in one piece; the
    // destination is written at its current position.
    origem.seek(0);
    const QByteArray compactado = CompactaBytes(origem.readAll());
    if (destino.write(compactado) != compactado.size())
        throw std::runtime_error("Erro ao gravar os dados compactados: "
                                 + destino.errorString().toStdString());
}

void DescompactaStream(QIODevice &origem, QIODevice &destino)
{
    try {
        origem.seek(0);
        const QByteArray dados = DescompactaBytes(origem.readAll());
        if (!dados.isEmpty() && destino.write(dados) != dados.size())
            throw std::runtime_error("Erro ao gravar os dados descompactados: "
                                     + destino.errorString().toStdString());
    } catch (...) {
        // The destination is rewound on failure as on success; bytes already written stay.
        destino.seek(0);
        throw;
    }
    destino.seek(0);
}

// ---- Report margins ----

Configuracao::Margens AjustaMargens(Configuracao::Orientacao orientacao)
{
    return Configuracao::LeMargens(orientacao);
}

// ---- Amounts in words ----

namespace {

// Indices 1–9 are units, 10–18 eleven to nineteen, 19–27 tens and 28–36 hundreds; palavra takes
// them 1-based.
const char16_t *const kPalavras[36] = {
    u"um", u"dois", u"três", u"quatro", u"cinco", u"seis", u"sete", u"oito", u"nove",
    u"onze", u"doze", u"treze", u"quatorze", u"quinze", u"dezesseis", u"dezessete", u"dezoito", u"dezenove",
    u"dez", u"vinte", u"trinta", u"quarenta", u"cinquenta", u"sessenta", u"setenta", u"oitenta", u"noventa",
    u"cento", u"duzentos", u"trezentos", u"quatrocentos", u"quinhentos", u"seiscentos", u"setecentos",
    u"oitocentos", u"novecentos",
};

// Word of index 1..36.
QString palavra(int indice)
{
    return QString::fromUtf16(kPalavras[indice - 1]);
}

QString separador(const QString &antes, const QString &depois)
{
    const QLatin1String e(" e ");
    // Once either side already has ' e ', ', ' joins instead, as in 'um milhão, duzentos e dez
    // mil'.
    return (antes.contains(e) || depois.contains(e)) ? QStringLiteral(", ") : QStringLiteral(" e ");
}

} // namespace

QString CentenaExtenso(QChar centena, QChar dezena, QChar unidade)
{
    const int c = centena.digitValue();
    const int d = dezena.digitValue();
    const int u = unidade.digitValue();
    if (c < 0 || d < 0 || u < 0)
        return QString();
    QString palavraUnidade, palavraDezena, palavraCentena;
    // Ten to nineteen with a nonzero unit use the teen word: dezena 1 and unidade 5 give index 14,
    // 'quinze'.
    if (d == 1 && u != 0) {
        palavraUnidade = palavra(u + 9);
    } else {
        if (d != 0)
            palavraDezena = palavra(d + 18);
        if (u != 0)
            palavraUnidade = palavra(u);
    }
    // Exactly one hundred is 'cem'; 105 gives 'cento e cinco'.
    if (c == 1 && palavraUnidade.isEmpty() && palavraDezena.isEmpty())
        palavraCentena = QStringLiteral("cem");
    else if (c != 0)
        palavraCentena = palavra(c + 27);

    QString texto = palavraCentena;
    if (!palavraCentena.isEmpty() && !(palavraDezena.isEmpty() && palavraUnidade.isEmpty()))
        texto += QStringLiteral(" e ");
    texto += palavraDezena;
    if (!palavraDezena.isEmpty() && !palavraUnidade.isEmpty())
        texto += QStringLiteral(" e ");
    texto += palavraUnidade;
    return texto;
}

QString ValorExtenso(const Decimal &valor)
{
    int64_t centavosTotais = 0;
    try {
        // The amount is rounded to two places and its units are taken as cents; a value that
        // overflows gives an empty text.
        centavosTotais = valor.rounded(2, Decimal::Rounding::HalfAwayFromZero).units();
    } catch (const std::overflow_error &) {
        return QString();
    }
    // Zero, negative amounts and a trillion or more have no words here.
    if (centavosTotais <= 0 || centavosTotais >= 100'000'000'000'000LL)
        return QString();
    const int64_t inteiro = centavosTotais / 100;
    const int centavos = static_cast<int>(centavosTotais % 100);
    // Padding to 12 digits fixes the groups at 0 billions, 3 millions, 6 thousands and 9 units:
    // 1234567,89 gives '000001234567' and '89'.
    const QString d = QStringLiteral("%1").arg(inteiro, 12, 10, QChar(u'0'));
    const QString c = QStringLiteral("%1").arg(centavos, 2, 10, QChar(u'0'));

    auto grupo = [&](int i) { return CentenaExtenso(d[i], d[i + 1], d[i + 2]); };
    auto comEscala = [&](int i, const char16_t *singular, const char16_t *plural) {
        QString g = grupo(i);
        // The singular is used only for the group '001': one million is 'um milhão', two million
        // 'dois milhões'.
        if (!g.isEmpty())
            g += QString::fromUtf16(d.mid(i, 3) == QLatin1String("001") ? singular : plural);
        return g;
    };
    const QString palavrasCentavos = CentenaExtenso(u'0', c[0], c[1]);
    const QString unidades = grupo(9);
    QString milhares = grupo(6);
    // 'mil' has a single form, so 1000 gives 'um mil'.
    if (!milhares.isEmpty())
        milhares += QStringLiteral(" mil");
    const QString milhoes = comEscala(3, u" milhão", u" milhões");
    const QString bilhoes = comEscala(0, u" bilhão", u" bilhões");

    QString texto;
    if (inteiro == 0) {
        // Below one real: the cents alone.
    } else if (!bilhoes.isEmpty() && milhoes.isEmpty() && milhares.isEmpty() && unidades.isEmpty()) {
        texto = bilhoes + QStringLiteral(" de Reais");
    } else if (!milhoes.isEmpty() && milhares.isEmpty() && unidades.isEmpty()) {
        texto = bilhoes;
        if (!bilhoes.isEmpty())
            texto += separador(bilhoes, milhoes);
        texto += milhoes + QStringLiteral(" de Reais");
    } else {
        const QString resto = milhoes + milhares + unidades;
        texto = bilhoes;
        if (!bilhoes.isEmpty() && !resto.isEmpty())
            texto += separador(bilhoes, resto);
        texto += milhoes;
        const QString restoMilhoes = milhares + unidades;
        if (!milhoes.isEmpty() && !restoMilhoes.isEmpty())
            texto += separador(milhoes, restoMilhoes);
        texto += milhares;
        if (!milhares.isEmpty() && !unidades.isEmpty())
            texto += separador(QString(), unidades);
        texto += unidades;
        // 'Real' is used only for exactly one real; the cents do not affect it.
        texto += inteiro == 1 ? QStringLiteral(" Real") : QStringLiteral(" Reais");
    }
    if (!palavrasCentavos.isEmpty()) {
        // Below one real the cents stand alone: 0,05 gives 'cinco Centavos'.
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += palavrasCentavos + (centavos == 1 ? QStringLiteral(" Centavo") : QStringLiteral(" Centavos"));
    }
    return texto;
}

QString ValorExtenso(long double valor)
{
    // Rounding first leaves Decimal at most two places to take; a value it cannot represent gives
    // an empty text.
    const auto centavos = Decimal::fromLongDouble(Arredonda(valor, 2), 2, Decimal::Rounding::HalfAwayFromZero);
    return centavos ? ValorExtenso(*centavos) : QString();
}
