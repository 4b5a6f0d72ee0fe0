/*
 * Builds the shared frame of a child window: a fixed-height title band over a content area, an
 * Editar menu with print and close actions, and an application-wide key filter. The constructor
 * only lays out widgets; FormCreate, reached once through Criar, copies the integrator's title
 * into the window, band and menu and switches on Enter-as-Tab. Each show requested by the program
 * posts an IniciarEvent, so WMIniciar runs from the event loop after the window is up. Closing
 * asks FormCloseQuery before FormClose marks the enclosing MDI frame for deletion. Executa wraps
 * descendant actions so that failures become a message box.
 */
#include "framework/ChildFrm.h"

#include "framework/ImgEditar.h"
#include "framework/Rotinas.h"
#include "platform/dataset/DataSetError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTextEdit>

namespace {

// The title band's background: a soft vertical gradient tiled across.
QImage FundoTitulo()
{
    // The height matches PnlTitulo's fixed 39 pixels, so the gradient runs from the band's top
    // edge to its bottom edge.
    QImage img(16, 39, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 39);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(214, 222, 230));
    p.fillRect(img.rect(), g);
    return img;
}

} // namespace

QEvent::Type TChildForm::IniciarEvent()
{
    // The function-local static registers the type once, on the first call, so every window
    // compares against the same value; User + 1 is only a hint, and Qt may return another free
    // number.
    static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 1));
    return tipo;
}

TChildForm::TChildForm(QWidget *parent) : QWidget(parent)
{
    // Closing destroys the widget, so outside references must be able to go null; TDBFindForm
    // turns this off so that it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The integrator must exist before anything reads Titulo: descendants set Titulo in their
    // constructors, and FormCreate reads it later.
    kvFormIntegrator = new TkvFormIntegrator(this);
    kvFormIntegrator->setObjectName(QStringLiteral("kvFormIntegrator"));

    LayoutForm = new QVBoxLayout(this);
    LayoutForm->setContentsMargins(0, 0, 0, 0);
    LayoutForm->setSpacing(0);

    PnlTitulo = new QFrame(this);
    PnlTitulo->setObjectName(QStringLiteral("PnlTitulo"));
    PnlTitulo->setFixedHeight(39);
    PnlTitulo->setFrameShape(QFrame::StyledPanel);
    imgFundoTitulo = new TSIMPicture(PnlTitulo);
    imgFundoTitulo->setObjectName(QStringLiteral("imgFundoTitulo"));
    imgFundoTitulo->SetImage(FundoTitulo());
    imgFundoTitulo->SetTranColor(QColor(248, 248, 248));
    imgFundoTitulo->SetTileMode(tmNormal);
    auto *band = new QHBoxLayout(PnlTitulo);
    band->setContentsMargins(4, 2, 4, 2);
    ImgTitulo = new QLabel(PnlTitulo);
    ImgTitulo->setObjectName(QStringLiteral("ImgTitulo"));
    ImgTitulo->setFixedSize(32, 32);
    ImgTitulo->setAlignment(Qt::AlignCenter);
    LblTitulo = new QLabel(PnlTitulo);
    LblTitulo->setObjectName(QStringLiteral("LblTitulo"));
    QFont ft(QStringLiteral("Tahoma"));
    ft.setPixelSize(21);
    ft.setBold(true);
    LblTitulo->setFont(ft);
    LblTitulo->setStyleSheet(QStringLiteral("color: rgb(135, 206, 235); background: transparent;"));
    auto *sombra = new QGraphicsDropShadowEffect(LblTitulo);
    sombra->setOffset(1, 1);
    sombra->setBlurRadius(0);
    sombra->setColor(Qt::black);
    LblTitulo->setGraphicsEffect(sombra);
    band->addWidget(ImgTitulo);
    // A stretch of 1 gives the caption all the width left after the 32-pixel icon.
    band->addWidget(LblTitulo, 1);
    LayoutForm->addWidget(PnlTitulo);

    Conteudo = new QWidget(this);
    Conteudo->setObjectName(QStringLiteral("Conteudo"));
    // A stretch of 1 gives the content area all the height beyond the band.
    LayoutForm->addWidget(Conteudo, 1);

    mmiEditar = new QMenu(QStringLiteral("&Editar"), this);
    mmiEditar->setObjectName(QStringLiteral("mmiEditar"));
    actCorrecaoOrtografica = new QAction(ImagemEditar(17), QStringLiteral("Correção Ortográfica"), this);
    actCorrecaoOrtografica->setObjectName(QStringLiteral("actCorrecaoOrtografica"));
    actImprimir = new QAction(ImagemEditar(6), QStringLiteral("&Imprimir"), this);
    actImprimir->setObjectName(QStringLiteral("actImprimir"));
    actImprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // WidgetWithChildrenShortcut keeps Ctrl+P local to this window, so several open child windows
    // do not compete for one ambiguous shortcut.
    actImprimir->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actFechar = new QAction(ImagemEditar(11), QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));
    // Shortcuts fire only for actions added to a widget, and adding them here ties Ctrl+P to this
    // window's focus.
    addAction(actImprimir);
    addAction(actFechar);
    // Routed through the virtual actFecharExecute so that descendants can change what closing
    // does.
    connect(actFechar, &QAction::triggered, this, [this] { actFecharExecute(); });
    mmiEditar->addAction(actCorrecaoOrtografica);
    mmiEditar->addAction(actImprimir);
    mmiEditar->addAction(actFechar);

    // Key preview: the window sees keys before its controls.
    qApp->installEventFilter(this);
}

TChildForm::~TChildForm()
{
    qApp->removeEventFilter(this);
}

void TChildForm::Criar()
{
    // FCriado makes repeated calls no-ops, e.g. Cria<T> followed by the first showEvent, or any
    // later show.
    if (FCriado)
        return;
    FCriado = true;
    FormCreate();
}

void TChildForm::FormCreate()
{
    // Enter-as-Tab starts only here, so key presses that arrive before creation pass through
    // untouched.
    ControlKey = true;
    DisableSpell = true;
    const QString titulo = kvFormIntegrator->Titulo;
    setWindowTitle(titulo);
    LblTitulo->setText(titulo);
    mmiEditar->setTitle(titulo);
}

void TChildForm::FormShow()
{
    // Posted rather than called, so WMIniciar runs from the event loop after showEvent has
    // returned.
    QCoreApplication::postEvent(this, new QEvent(IniciarEvent()));
}

void TChildForm::WMIniciar()
{
    repaint();
}

void TChildForm::FormCloseQuery(bool &)
{
}

void TChildForm::FormClose()
{
    // WA_DeleteOnClose frees the window (and its frame inside the main window).
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setAttribute(Qt::WA_DeleteOnClose);
}

void TChildForm::actFecharExecute()
{
    // Inside an MDI frame the frame is closed, so the window leaves the MDI area together with it;
    // a free-standing window closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Returns true for controls that use Enter themselves: the search argument field (the find dialog
// handles Enter there), any QTextEdit, and any widget inside an item view. The walk up the parents
// makes a grid's in-place editor count as well. A null focus gives false.
bool TChildForm::EnterFicaNoControle(QWidget *focus)
{
    if (!focus)
        return false;
    if (focus->objectName() == QLatin1String("edtArgumento"))
        return true;
    if (qobject_cast<QTextEdit *>(focus))
        return true; // rich-text editor
    // The grid itself, or its in-place editor (inside the grid's viewport).
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return true;
    return false;
}

bool TChildForm::event(QEvent *e)
{
    // Consumes the deferred-start event so that it never reaches QWidget::event.
    if (e->type() == IniciarEvent()) {
        WMIniciar();
        return true;
    }
    return QWidget::event(e);
}

bool TChildForm::eventFilter(QObject *watched, QEvent *e)
{
    // The filter sees every key press in the application; only those aimed at this window or its
    // descendants are considered.
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // Set for every key in the window, before the ControlKey test, so it is kept up to date even
    // while Enter-as-Tab is off.
    EnterClick = enter;
    if (!ControlKey || !enter)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // A key that reaches this window while focus sits in another window is left alone.
    if (focus && focus != this && !isAncestorOf(focus))
        return false;
    if (EnterFicaNoControle(focus))
        return false;
    // Returning true swallows the Enter, so the focused control never sees it; e.g. Enter in a
    // line edit just moves focus to the next control in tab order.
    focusNextChild();
    return true;
}

void TChildForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // This covers windows built with plain new instead of Cria<T>.
    Criar();
    // Spontaneous shows come from the window system, e.g. restoring a minimised window, so
    // FormShow and its deferred start run only when the program shows the window.
    if (!e->spontaneous())
        FormShow();
}

void TChildForm::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    // A descendant vetoes the close by setting the flag to false; the base handler leaves it true.
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

bool TChildForm::Executa(const std::function<void()> &work)
{
    // An AbortError is swallowed silently, a DataSetError shows its own message, and any other
    // std::exception shows what(); exceptions of other types still propagate. The result is true
    // only when work finished without throwing.
    try {
        work();
        return true;
    } catch (const AbortError &) {
    } catch (const DataSetError &e) {
        ExibeMensagem(this, e.message(), mtError, mbOK);
    } catch (const std::exception &e) {
        ExibeMensagem(this, QString::fromUtf8(e.what()), mtError, mbOK);
    }
    return false;
}
