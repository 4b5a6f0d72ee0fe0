#pragma once

#include "framework/Rotinas.h"

#include <QList>
#include <QString>

// For tests: while alive, ExibeMensagem shows nothing; every message is
// recorded and answered with the next queued answer (mrOk for OK alone and
// mrYes otherwise when the queue is empty).
class MensagensInterceptadas
{
public:
    struct Mensagem
    {
        QString texto;
        TipoMensagem tipo;
        BotoesMensagem botoes;
    };

    MensagensInterceptadas()
    {
        m_anterior = DefineMostraMensagem([this](const QString &texto, TipoMensagem tipo, BotoesMensagem botoes) {
            mensagens.append({texto, tipo, botoes});
            if (!respostas.isEmpty())
                return respostas.takeFirst();
            return botoes == mbOK ? mrOk : mrYes;
        });
    }
    ~MensagensInterceptadas() { DefineMostraMensagem(std::move(m_anterior)); }
    MensagensInterceptadas(const MensagensInterceptadas &) = delete;
    MensagensInterceptadas &operator=(const MensagensInterceptadas &) = delete;

    QList<Mensagem> mensagens;
    QList<ResultadoMensagem> respostas;

private:
    MostraMensagemFn m_anterior;
};
