/*
 * Builds a small, fixed-size, always-on-top wait window with a bold "please wait" text, an
 * optional grey caption and an optional progress bar, painted over a white-to-grey vertical
 * gradient and centred on its screen each time it is shown.
 */
#include "framework/DlgEsperaFrm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

void TGaugeEspera::StepIt()
{
    // After reset the value is minimum() - 1, so qMax starts counting from there. With the range
    // 1..100 and Step 1, the first call gives 1, and at 100 the value stays at 100.
    setValue(qMin(maximum(), qMax(value(), minimum() - 1) + Step));
}

TDlgEsperaForm::TDlgEsperaForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                          | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DlgEsperaForm"));
    setWindowTitle(QStringLiteral("Diálogo de Espera"));
    setFixedSize(331, 82);

    auto *aguarde = new QLabel(QStringLiteral("Por favor, aguarde..."), this);
    QFont fonte = aguarde->font();
    fonte.setPointSize(14);
    fonte.setBold(true);
    aguarde->setFont(fonte);
    aguarde->setGeometry(10, 6, 311, 26);

    Legenda = new QLabel(this);
    Legenda->setObjectName(QStringLiteral("Legenda"));
    Legenda->setStyleSheet(QStringLiteral("color: grey;"));
    Legenda->setGeometry(10, 34, 311, 18);
    Legenda->hide();

    Gauge = new TGaugeEspera(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(1, 100);
    Gauge->reset(); // position 0: nothing done yet
    Gauge->setTextVisible(false);
    Gauge->setGeometry(10, 56, 311, 16);
    Gauge->hide();
}

void TDlgEsperaForm::Mostra()
{
    // raise puts the dialog above its siblings; repaint paints it at once, without waiting for the
    // event loop.
    show();
    raise();
    repaint();
}

void TDlgEsperaForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, Qt::white);
    fundo.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
    painter.fillRect(rect(), fundo);
}

void TDlgEsperaForm::showEvent(QShowEvent *event)
{
    // Falls back to the primary screen when the widget has none yet.
    if (QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect area = tela->availableGeometry();
        // Centres the dialog in the screen's available area, so the taskbar is left out.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}
