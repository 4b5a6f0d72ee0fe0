/*
 * Exercises TChildForm and TSIMPicture. The form's title from kvFormIntegrator->Titulo must reach
 * the window title, the title label and the edit menu. With ControlKey set, Enter must move focus
 * like Tab except in a grid, a rich text editor or the widget named edtArgumento, and any other
 * key must clear EnterClick. WMIniciar must run only after each show has finished, and closing
 * must free the form through a deferred delete. FormTeste, built through TChildForm::Cria, places
 * the widgets for these checks inside Conteudo and counts its WMIniciar calls.
 */
#include "framework/ChildFrm.h"

#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

namespace {

class FormTeste : public TChildForm
{
public:
    FormTeste()
    {
        kvFormIntegrator->Titulo = QStringLiteral("Empresa");
        auto *lay = new QVBoxLayout(Conteudo);
        edt1 = new QLineEdit(Conteudo);
        edt2 = new QLineEdit(Conteudo);
        grid = new QTableView(Conteudo);
        grid->setModel(new QStandardItemModel(3, 3, grid));
        rich = new QTextEdit(Conteudo);
        argumento = new QLineEdit(Conteudo);
        // The object name is what enterComoTab relies on: this is a QLineEdit like edt1, yet Enter
        // must leave focus on it.
        argumento->setObjectName(QStringLiteral("edtArgumento"));
        edt3 = new QLineEdit(Conteudo);
        for (QWidget *w : {static_cast<QWidget *>(edt1), static_cast<QWidget *>(edt2), static_cast<QWidget *>(grid),
                           static_cast<QWidget *>(rich), static_cast<QWidget *>(argumento),
                           static_cast<QWidget *>(edt3)})
            lay->addWidget(w);
    }
    // The base handler runs first, and only then is the call counted, so inicios counts completed
    // starts.
    void WMIniciar() override
    {
        TChildForm::WMIniciar();
        ++inicios;
    }
    QLineEdit *edt1, *edt2, *argumento, *edt3;
    QTableView *grid;
    QTextEdit *rich;
    int inicios = 0;
};

} // namespace

class TestChildFrm : public QObject
{
    Q_OBJECT

private slots:
    void tituloDaMetadata()
    {
        // One title set in the constructor must appear in all three places. ControlKey and
        // DisableSpell are expected to be on by default.
        auto *f = TChildForm::Cria<FormTeste>();
        QCOMPARE(f->windowTitle(), QString("Empresa"));
        QCOMPARE(f->LblTitulo->text(), QString("Empresa"));
        QCOMPARE(f->mmiEditar->title(), QString("Empresa"));
        QVERIFY(f->ControlKey);
        QVERIFY(f->DisableSpell);
        delete f;
    }

    void tituloVazio()
    {
        // A bare TChildForm has no title, so both the window and the menu stay empty rather than
        // taking some default text.
        auto *f = TChildForm::Cria<TChildForm>();
        QCOMPARE(f->windowTitle(), QString());
        QCOMPARE(f->mmiEditar->title(), QString());
        delete f;
    }

    void enterComoTab_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<bool>("move");
        QTest::newRow("line edit moves") << "edt1" << true;
        QTest::newRow("grid keeps it") << "grid" << false;
        QTest::newRow("rich text keeps it") << "rich" << false;
        QTest::newRow("edtArgumento keeps it") << "argumento" << false;
    }

    // In every row EnterClick must be set after Return, whether or not focus moved, and a plain
    // key such as A must clear it again.
    void enterComoTab()
    {
        QFETCH(QString, origem);
        QFETCH(bool, move);
        auto *f = TChildForm::Cria<FormTeste>();
        f->show();
        // Keyboard focus only settles in an active window, so the checks below would be unreliable
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(f));
        // Any row name other than the first three maps to argumento.
        QWidget *w = origem == "edt1" ? static_cast<QWidget *>(f->edt1)
                     : origem == "grid" ? static_cast<QWidget *>(f->grid)
                     : origem == "rich" ? static_cast<QWidget *>(f->rich)
                                        : static_cast<QWidget *>(f->argumento);
        w->setFocus();
        QCOMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget() != w, move);
        QVERIFY(f->EnterClick);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        QVERIFY(!f->EnterClick);
        delete f;
    }

    // Return inside an open cell editor must finish the edit and leave focus on the grid or one of
    // its children, instead of tabbing out of the grid.
    void enterNoEditorDaGrade()
    {
        auto *f = TChildForm::Cria<FormTeste>();
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->grid->setFocus();
        f->grid->setCurrentIndex(f->grid->model()->index(0, 0));
        f->grid->edit(f->grid->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != f->grid);
        QTest::keyClick(editor, Qt::Key_Return);
        QWidget *depois = QApplication::focusWidget();
        // On failure the message names the class of the widget that got focus, or "none" if no
        // widget has it.
        QVERIFY2(depois == f->grid || f->grid->isAncestorOf(depois), depois ? depois->metaObject()->className() : "none");
        delete f;
    }

    // With ControlKey off, Return is left to the line edit and focus stays put.
    void semControlKeyEnterNaoMove()
    {
        auto *f = TChildForm::Cria<FormTeste>();
        f->ControlKey = false;
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->edt1->setFocus();
        QTest::keyClick(f->edt1, Qt::Key_Return);
        QVERIFY(f->edt1->hasFocus());
        delete f;
    }

    // Show alone must not call WMIniciar; the call comes from a queued event, so it appears only
    // after processEvents. A hide followed by a new show must start the form again: 0, then 1,
    // then 2.
    void inicioAdiadoACadaExibicao()
    {
        auto *f = TChildForm::Cria<FormTeste>();
        f->show();
        QCOMPARE(f->inicios, 0); // not before the show has finished
        QCoreApplication::processEvents();
        QCOMPARE(f->inicios, 1);
        f->hide();
        f->show();
        QCoreApplication::processEvents();
        QCOMPARE(f->inicios, 2);
        delete f;
    }

    void fecharLibera()
    {
        // The QPointer turns null once the form is destroyed, which shows that the close action
        // asked for a deferred delete that the DeferredDelete flush below carries out.
        QPointer<FormTeste> f = TChildForm::Cria<FormTeste>();
        f->show();
        f->actFechar->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.isNull());
    }

    // TSIMPicture takes its transparent colour from the bottom-left pixel. PreparationCount rises
    // by one for each rebuild of the prepared image, which is how the test tells a rebuilt image
    // from an unchanged one.
    void figuraLadrilho()
    {
        TSIMPicture p;
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.setPixelColor(0, 1, Qt::white); // bottom-left: transparent colour
        p.SetImage(img);
        QCOMPARE(p.TranColor(), QColor(Qt::white));
        const int n = p.PreparationCount();
        p.SetTileMode(tmFaded); // current mode: nothing rebuilt
        QCOMPARE(p.PreparationCount(), n);
        p.SetFadeColor(Qt::blue); // a colour always rebuilds
        QCOMPARE(p.PreparationCount(), n + 1);
        // Pixel (1,0) was red; after the fade it must be exactly the fade colour.
        QCOMPARE(p.PreparedImage().pixelColor(1, 0), QColor(Qt::blue));
        p.SetTileMode(tmTransparent);
        // In transparent mode the pixel that matches the transparent colour gets alpha 0, while
        // the red pixel keeps its colour.
        QCOMPARE(p.PreparedImage().pixelColor(0, 1).alpha(), 0);
        QCOMPARE(p.PreparedImage().pixelColor(1, 1), QColor(Qt::red));
        // SetFaded(false) from normal mode stays normal, but turning fading on and then off lands
        // on tmTransparent instead of returning to tmNormal.
        p.SetTileMode(tmNormal);
        p.SetFaded(false);
        QCOMPARE(p.TileMode(), tmNormal);
        p.SetFaded(true);
        p.SetFaded(false);
        QCOMPARE(p.TileMode(), tmTransparent);
    }
};

QTEST_MAIN(TestChildFrm)
#include "tst_childfrm.moc"
