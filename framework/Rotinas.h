#pragma once

#include "framework/Configuracao.h"
#include "platform/dataset/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

class QIODevice;
class QWidget;

// ---- Login state: set by the login road, read everywhere. ----
inline QString NomeUsuario;
inline QString LoginUsuario;
inline QString SenhaUsuario;   // as typed; sent only with Login
inline QString PerfilUsuario;  // the role, lower-cased
inline QString TipoBancoDados; // "FIREBIRD" or "MSSQL"
void LimpaEstadoLogin();

// ---- The program's message box. ----
enum TipoMensagem { mtWarning, mtError, mtInformation, mtConfirmation };
enum BotoesMensagem { mbOK, mbYesNo, mbYesNoCancel };
enum ResultadoMensagem { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Closes the wait dialog (a failure to do so is ignored), then shows the
// message and returns the button pressed. `controle` and `contextoAjuda`
// are accepted for the callers' sake and not used.
ResultadoMensagem ExibeMensagem(QWidget *controle, const QString &mensagem, TipoMensagem tipo,
                                BotoesMensagem botoes, int contextoAjuda = 0);

// What actually shows the message. Tests install their own to record the
// messages and answer them (see framework/MensagensInterceptadas.h); an
// empty function restores the message box. Returns the one replaced.
using MostraMensagemFn =
    std::function<ResultadoMensagem(const QString &mensagem, TipoMensagem tipo, BotoesMensagem botoes)>;
MostraMensagemFn DefineMostraMensagem(MostraMensagemFn fn);

// ---- Numbers. ----
// Half away from zero at `decimais` places; 0 for a null or empty value, a
// value that is not a number, or any failure. A QVariant holding a Decimal
// is rounded exactly. Floating values are taken at the 15 significant
// digits a double holds, so a tie as written (2.675) rounds up even when
// its binary value lies just below it.
long double Arredonda(const QVariant &valor, int decimais);
long double Arredonda(long double valor, int decimais);
// Exact; the result has scale `decimais` (0..18). Throws std::overflow_error
// only when the rounded value does not fit.
Decimal Arredonda(const Decimal &valor, int decimais);

// Adds 0.5 to a value that is not negative, subtracts it from a negative
// one, then truncates. Throws std::overflow_error for NaN and values
// outside the 64-bit range.
int64_t ArredondaInteiro(long double valor);

// 10^expoente; negative exponents give the reciprocal.
long double PotenciaDez(int expoente);

// 0 for null, empty, dates and times, booleans, bytes and 8-bit strings;
// any other value converted to double. Throws std::invalid_argument when a
// text is not a number.
double VariantParaFloat(const QVariant &valor);

// The default for a null or invalid value or an empty 8-bit string; the
// value otherwise (an empty QString is returned as it is).
QVariant SeNulo(const QVariant &valor, const QVariant &padrao);

inline QString SeEntao(bool condicao, const QString &seVerdadeiro, const QString &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

// ---- The machine. ----
// The folder of the system's shared libraries (no trailing separator).
QString DiretorioSistema();
// The user's temporary folder, with its trailing separator.
QString DiretorioTemporario();
// The host name.
QString NomeComputador();
// The last IPv4 address the host name resolves to, dotted; empty when the
// look-up fails.
QString EnderecoIP();

// ---- Texts. ----
// Clears the list and fills it with the delimited items of the text. Double
// quotes group an item ("" inside stands for one quote); unless
// `delimitadorEstrito`, blanks also separate items.
void SeparaTexto(QChar delimitador, const QString &texto, QStringList &lista,
                 bool delimitadorEstrito = false);

// ---- Streams. ----
// Compresses the whole source (read from its start) with zlib at the
// default level and writes it at the destination's current position.
void CompactaStream(QIODevice &origem, QIODevice &destino);
// Decompresses the whole source into the destination (nothing for an empty
// source) and rewinds the destination in every case. Throws
// std::runtime_error for data that is not a zlib stream.
void DescompactaStream(QIODevice &origem, QIODevice &destino);
QByteArray CompactaBytes(const QByteArray &dados);
QByteArray DescompactaBytes(const QByteArray &dados);

// ---- Report margins. ----
// The margins in millimetres configured for the orientation (section
// [MARGEM] of zelm.ini, 6.35 each by default), read anew on every call.
// The report layer's AjustaMargens(report) applies them to a report.
Configuracao::Margens AjustaMargens(Configuracao::Orientacao orientacao);

// ---- Amounts in words. ----
// The Portuguese words of 0 to 999 from three digit characters.
QString CentenaExtenso(QChar centena, QChar dezena, QChar unidade);
// The amount in Reais and Centavos ("um mil e um Reais"); empty for zero,
// for negative amounts and for amounts of a trillion or more.
QString ValorExtenso(long double valor);
QString ValorExtenso(const Decimal &valor);
