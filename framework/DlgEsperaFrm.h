#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

class QLabel;

// The progress bar of the wait dialog; StepIt advances by one step and
// stops at the maximum.
class TGaugeEspera : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
    int Step = 1;
    void StepIt();
};

// The wait dialog shown around long operations: a fixed "Por favor,
// aguarde..." text, an optional caption line and an optional progress bar.
// Closing only hides it; one instance serves the whole program.
class TDlgEsperaForm : public QWidget
{
    Q_OBJECT
public:
    explicit TDlgEsperaForm(QWidget *parent = nullptr);

    QLabel *Legenda = nullptr;      // hidden until a caller shows it
    TGaugeEspera *Gauge = nullptr;  // 1..100, hidden until a caller shows it

    // Shows the dialog and paints it at once, before the long work starts.
    void Mostra();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// The shared instance, created by the login road and kept to the end.
inline QPointer<TDlgEsperaForm> DlgEsperaForm;
