// The shell as a desktop program around the framework's forms: commands with keys and no key
// or menu letter taken twice, screens placed inside the workspace, the status line, the
// question before quitting over a row being entered, and long jobs that keep the window
// painting.
#include <QAbstractButton>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "ShellFixture.h"
#include "host/FormPeer.h"
#include "library/Frmpadr.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menu.h"

namespace {

using namespace platform;

class ShellTest : public hosttest::ShellFixture {
  protected:
    void SetUp() override { QSettings().remove("Telas"); }

    library::TfrmPadrao* OpenBaseScreen() {
        auto* screen = app.CreateForm<library::TfrmPadrao>();
        screen->SetCaption("Saldo Comercial");
        screen->SetBounds(323, 162, 700, 420);
        screen->Show();
        QApplication::processEvents();
        return screen;
    }
    QMdiSubWindow* Sub() const { return window.MdiArea()->subWindowList().value(0); }
    QRect Area() const { return window.MdiArea()->viewport()->rect(); }
};

// The mnemonic letter of a menu title ("&Arquivo" gives 'a'), or 0.
QChar Mnemonic(const QString& text) {
    const int at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

TEST_F(ShellTest, TheBaseScreensCommandsShowTheirKeysAndNoKeyOrMenuLetterIsTakenTwice) {
    OpenBaseScreen();
    std::set<QChar> letters;
    std::set<QString> keys;
    int bars = 0;
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        ++bars;
        for (QAction* top : bar->actions()) {
            if (!top->isVisible()) continue;
            const QChar letter = Mnemonic(top->text());
            ASSERT_FALSE(letter.isNull()) << top->text().toStdString();
            EXPECT_TRUE(letters.insert(letter).second) << "Alt+" << QString(letter).toStdString();
            for (QAction* action : top->menu()->actions()) {
                if (action->isSeparator()) continue;
                EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
                EXPECT_TRUE(keys.insert(action->shortcut().toString()).second)
                    << action->shortcut().toString().toStdString() << " twice";
            }
        }
    }
    EXPECT_EQ(bars, 2);  // the shell's and the screen's
    // The keys the controls use themselves are left to them.
    for (const char* own : {"Ctrl+Return", "Ctrl+Enter", "Ctrl+Del", "F2", "Ins", "Esc", "Ctrl+Z",
                            "Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+A", "Ctrl+E", "Ctrl+D", "Ctrl+K"})
        EXPECT_EQ(keys.count(QKeySequence(QString(own)).toString()), 0u) << own;

    auto* insert = Widget<QAction>("mnuIncluir");
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->shortcut(), QKeySequence("Ctrl+N"));
    auto* button = Widget<QToolButton>("sbtIncluir");
    EXPECT_EQ(button->toolTip(), "Incluir (Ctrl+N)");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(Widget<QToolButton>("sbtConfirmar")->toolTip(), "Confirmar (Ctrl+S)");
    EXPECT_EQ(Widget<QAction>("mnuCancelar")->shortcut(), QKeySequence("F8"));
}

TEST_F(ShellTest, F1ListsEveryKeyOfTheWindowTheActiveScreensIncluded) {
    OpenBaseScreen();
    QStringList rows;
    hosttest::ModalAnswer answer("Fechar", [&](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        for (int r = 0; r < table->rowCount(); ++r)
            rows << table->item(r, 0)->text() + " = " + table->item(r, 1)->text();
        dialog->close();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(answer.Seen(), 1);
    EXPECT_TRUE(rows.contains("Editar › Incluir = Ctrl+N")) << rows.join("; ").toStdString();
    EXPECT_TRUE(rows.contains("Sistema › Sair = Ctrl+Q"));
    EXPECT_TRUE(rows.contains("Janela › Fechar = Ctrl+F4"));
    EXPECT_TRUE(rows.contains("Pesquisa (botão … e Pesquisar) = Ctrl+Enter"));
}

TEST_F(ShellTest, AMenuWithNothingToShowIsHiddenAndComesBackWithItsFirstEntry) {
    auto* screen = OpenBaseScreen();
    QAction* view = Widget<QAction>("mnuExibir");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    screen->mnuFolhaDados->SetVisible(false);
    EXPECT_TRUE(view->isVisible());
    screen->mnuFormulario->SetVisible(false);
    EXPECT_FALSE(view->isVisible());  // a separator line alone is nothing to show
    screen->mnuFormulario->SetVisible(true);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ShellTest, ACommandsKeyRunsItsEntryWhileTheFocusIsOnTheScreenAndOnlyWhenEnabled) {
    auto* screen = OpenBaseScreen();
    std::string trace;
    screen->mnuProcurar->OnClick = [&](Component*) { trace += "procurar "; };
    screen->mnuIncluir->OnClick = [&](Component*) { trace += "incluir "; };
    screen->mnuIncluir->SetEnabled(false);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(Sub()->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    screen->mnuIncluir->SetEnabled(true);
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(trace, "procurar incluir ");
}

TEST_F(ShellTest, CtrlF4ClosesTheActiveScreenThroughItsOwnCloseEvent) {
    auto* screen = OpenBaseScreen();
    int closes = 0;
    screen->OnClose = [&](Component*, CloseAction& action) {
        ++closes;
        action = CloseAction::Free;
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(app.Forms().empty());
}

TEST_F(ShellTest, AScreenOpensWhollyInsideTheWorkspaceAndReopensWhereItWasLeft) {
    auto* screen = OpenBaseScreen();
    ASSERT_NE(Sub(), nullptr);
    EXPECT_TRUE(Area().contains(Sub()->geometry())) << Sub()->geometry().x();
    EXPECT_EQ(Sub()->size(), QSize(700, 420));
    EXPECT_EQ(window.MdiArea()->horizontalScrollBar()->isVisible(), false);

    // Moved by the user, closed, opened again: where it was left.
    const QRect moved(Area().topLeft() + QPoint(5, 7), QSize(650, 400));
    Sub()->setGeometry(moved);
    app.RunEvent([&] { screen->Close(); });  // the base screen frees itself on close
    ASSERT_TRUE(app.Forms().empty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OpenBaseScreen();
    EXPECT_EQ(Sub()->geometry(), moved);

    // A screen designed larger than the workspace is fitted into it.
    Sub()->setGeometry(QRect(-3000, -3000, 100, 100));
    EXPECT_EQ(host::FormPeer::Placement(QSize(5000, 4000), Area(), QRect()), Area());
    const QRect outside =
        host::FormPeer::Placement(QSize(300, 200), Area(), QRect(-50, 0, 300, 200));
    EXPECT_TRUE(Area().contains(outside));
    EXPECT_EQ(outside.size(), QSize(300, 200));
}

TEST_F(ShellTest, QuittingAsksOnlyWhileAScreenHoldsARowBeingEntered) {
    ClientDataSet set;
    set.AddField("DTIMPSALDO", FieldType::DateTime);
    set.CreateDataSet();
    DataSource source;
    source.SetDataSet(&set);
    auto* screen = OpenBaseScreen();
    screen->dbgPadrao->SetDataSource(&source);

    {
        hosttest::ModalAnswer none;
        EXPECT_TRUE(shell.ConfirmQuit());
        QApplication::processEvents();
        EXPECT_EQ(none.Seen(), 0);
    }
    set.Insert();
    {
        hosttest::ModalAnswer no("Não");
        EXPECT_FALSE(window.close());
        EXPECT_EQ(no.Seen(), 1);
        EXPECT_TRUE(no.Text().contains("\"Saldo Comercial\"")) << no.Text().toStdString();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(set.State(), DataSetState::Insert);  // the row is still there
    }
    {
        hosttest::ModalAnswer yes("Sim");
        EXPECT_TRUE(window.close());
        EXPECT_EQ(yes.Seen(), 1);
    }
    screen->dbgPadrao->SetDataSource(nullptr);
}

TEST_F(ShellTest, TheStatusLineSaysWhatHappenedAndWhereTheClientIsConnected) {
    EXPECT_TRUE(window.Connection().startsWith("Servidor ")) << window.Connection().toStdString();
    EXPECT_TRUE(window.Connection().contains(" · Banco ")) << window.Connection().toStdString();
    app.ShowStatus(StatusPart::Message, "Saldo gravado.");
    EXPECT_EQ(window.Message(), "Saldo gravado.");
    QAction* quit = Widget<QAction>("mnuSair");
    ASSERT_NE(quit, nullptr);
    quit->hover();  // a menu's tip passing over the status line leaves the message
    EXPECT_EQ(window.Message(), "Saldo gravado.");
    app.ShowStatus(StatusPart::Connection, "Conectado ao servidor 10.0.0.5:47630");
    EXPECT_TRUE(window.Connection().startsWith("Conectado ao servidor 10.0.0.5:47630 · Banco "));
    {
        // A refusal replaces the success; the connection changing alone leaves the refusal.
        hosttest::ModalAnswer ok;
        shell.Dialogs().ShowErrorWithDetail("Saldo insuficiente na Conta Contábil.",
                                            "Disponível: 0,00 CR.");
        EXPECT_EQ(ok.Seen(), 1);
    }
    EXPECT_EQ(window.Message(), "Saldo insuficiente na Conta Contábil. Disponível: 0,00 CR.");
    app.ShowStatus(StatusPart::Connection, "Desconectado do servidor 10.0.0.5:47630");
    EXPECT_EQ(window.Message(), "Saldo insuficiente na Conta Contábil. Disponível: 0,00 CR.");
    EXPECT_TRUE(window.Connection().startsWith("Desconectado do servidor"));
    // A new call to the server clears what the last action said.
    app.Jobs().Run([] {});
    EXPECT_EQ(window.Message(), "");
    app.ShowStatus(StatusPart::Message, "Saldo gravado.");
    EXPECT_EQ(window.Message(), "Saldo gravado.");

    EXPECT_EQ(host::WithoutPassword("postgresql://ana:s3gr3d0@db.local/saldo"),
              "postgresql://ana:***@db.local/saldo");
    EXPECT_EQ(host::WithoutPassword("postgresql://host=db password=s3gr3d0 dbname=saldo"),
              "postgresql://host=db password=*** dbname=saldo");
    EXPECT_EQ(host::WithoutPassword("postgresql://db/saldo?user=ana&password=x&sslmode=require"),
              "postgresql://db/saldo?user=ana&password=***&sslmode=require");
    EXPECT_EQ(host::WithoutPassword("sqlite:data/saldo.db"), "sqlite:data/saldo.db");
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(ShellTest, ALongJobRunsOffTheWindowsThreadWhileTheWindowPaintsAndShowsProgress) {
    ASSERT_EQ(&app.Jobs(), &shell.Jobs());
    PaintCounter counter;
    window.installEventFilter(&counter);
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
    });
    ticker.start();
    bool indicatorSeen = false;
    bool closed = true;
    QTimer::singleShot(host::BusyIndicator::kIndicatorDelayMs + 150, [&] {
        indicatorSeen = shell.Dialogs().Busy().IndicatorShown();
        closed = window.close();  // the window system's close waits for the job
    });

    const auto ui = std::this_thread::get_id();
    std::thread::id worker;
    shell.Dialogs().StartBusy(6);
    const int answer = RunJob(app.Jobs(), [&] {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return 7;
    });
    shell.Dialogs().StopBusy();
    window.removeEventFilter(&counter);

    EXPECT_EQ(answer, 7);
    EXPECT_NE(worker, ui);
    EXPECT_GE(ticks, 10);
    EXPECT_GT(counter.paints, 0);
    EXPECT_TRUE(indicatorSeen);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(shell.JobRunning());

    // What the job raises comes back to the caller, on its thread.
    EXPECT_THROW(app.Jobs().Run([] { throw Error("Servidor fora do ar"); }), Error);
    // A job inside a job runs where it is.
    std::thread::id inner;
    app.Jobs().Run([&] { app.Jobs().Run([&] { inner = std::this_thread::get_id(); }); });
    EXPECT_NE(inner, ui);
}

}  // namespace
