// Every dialog on a small, scaled screen: 1024×600 at 125 % leaves 819×480 to the windows. Each
// one opens within the screen's free area, its buttons in view.
#include "archive/StationArchive.h"
#include "config/ConfigDiff.h"
#include "config/TableImport.h"
#include "record/TankTables.h"
#include "tests/support/DemoStation.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "ui/calibration/ImportPreview.h"
#include "ui/calibration/TfmTankCalibration.h"
#include "ui/history/StationHistoryDialog.h"
#include "ui/main/HelpActions.h"
#include "ui/screen/ScreenFit.h"
#include "ui/write/WriteConfirmation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <functional>
#include <memory>

namespace {

// Opens dialogs and the main window on an emulated small screen and measures whether they fit.
// main() writes a description of the screen for Qt's offscreen platform and sets the scale, both
// before the application object exists, and initTestCase() confirms that they took effect. The
// dialogs of dialogFits() come from factories in the data table, the help ones from key presses;
// like the main window, they end up in checkFits(), which compares the size with the room and
// looks at the buttons.
constexpr QSize kScreen(1024, 600);
constexpr double kScale = 1.25;

using Opener = std::function<QDialog*(QWidget* parent)>;

} // namespace

class TestDialogsOnSmallScreen : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    DemoStation FStation;
    TTankTable FTable;

    // The dialog within the screen's free area, every button it shows inside it.
    static void checkFits(QWidget* dialog)
    {
        // The room is asked for the dialog's parent; a window without one passes null.
        const QSize room = ScreenFit::room(dialog->parentWidget());
        QVERIFY2(dialog->width() <= room.width() && dialog->height() <= room.height(),
                 qPrintable(QStringLiteral("%1: %2×%3 on %4×%5")
                                .arg(dialog->objectName())
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(room.width())
                                .arg(room.height())));
        // The search goes down through nested widgets, so it also finds buttons on hidden pages
        // and in child windows of their own; neither kind has to lie within this dialog.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->window() != dialog)
                continue;
            // mapTo() turns the button's corner into the dialog's coordinates, however deep it is
            // nested.
            const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
            QVERIFY2(dialog->rect().contains(at), qPrintable(dialog->objectName() + QLatin1Char(' ') + button->text()));
        }
    }

private slots:
    void initTestCase()
    {
        const QSize logical = QGuiApplication::primaryScreen()->availableGeometry().size();
        // 1024 / 1.25 = 819.2, rounded to 819, and 600 / 1.25 = 480. If the screen or the scale
        // was not taken up, the remaining tests would measure on the wrong screen, so it is
        // checked first.
        QCOMPARE(logical, QSize(qRound(kScreen.width() / kScale), qRound(kScreen.height() / kScale)));
    }

    void dialogFits_data()
    {
        // The table holds functions, not dialogs: each is called in dialogFits(), where its parent
        // exists and is shown.
        QTest::addColumn<Opener>("open");
        QTest::newRow("История станций") << Opener([this](QWidget* parent) -> QDialog* {
            const StationArchive archive(FDir.filePath(QStringLiteral("archive")),
                                         ArchiveAuthor {QStringLiteral("Анна"), QStringLiteral("anna@example.org")});
            // One record, so that the dialog opens with an entry to lay out.
            archive.record(FStation.config, FStation.tables, QStringLiteral("Считано из контроллера"), {},
                           QDateTime::currentDateTime());
            return new StationHistoryDialog(
                archive, nullptr,
                [this] {
                    return StationData {FStation.config, FStation.tables};
                },
                parent);
        });
        QTest::newRow("запись") << Opener([](QWidget* parent) -> QDialog* {
            ConfigDifferences differences;
            // Sixty differences, for 0 to 590 mm: far more lines than 480 pixels can show, so the
            // dialog has to limit its height and not grow with the text.
            for (int i = 0; i < 60; ++i)
                differences.lines << QStringLiteral("Резервуары, Р#1, %1 мм: 1 → 2").arg(i * 10);
            return new WriteConfirmation(differences, parent);
        });
        QTest::newRow("градуировочная таблица")
            << Opener([this](QWidget* parent) -> QDialog* { return new TfmTankCalibration(FTable, parent); });
        QTest::newRow("вставка таблицы") << Opener([](QWidget* parent) -> QDialog* {
            return new ImportPreview(TableImport::parse(QStringLiteral("0;1\n10;2\n20;3\n")), 0, {}, parent);
        });
    }
    void dialogFits()
    {
        QFETCH(Opener, open);
        QWidget parent;
        parent.show();
        // Declared after the parent and so destroyed before it. In the other order the parent
        // would delete its child first and the pointer would delete it again.
        std::unique_ptr<QDialog> dialog(open(&parent));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        checkFits(dialog.get());
    }

    // The guide (F1), in Russian, and the keys (Ctrl+F1), which the window opens modally.
    void helpFits_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opening");
        QTest::newRow("руководство") << int(Qt::Key_F1) << QStringLiteral("tolv-conf: руководство");
        // Key and modifiers travel as one number in the table and are taken apart again with
        // KeyboardModifierMask before the press.
        QTest::newRow("клавиши") << (Qt::CTRL | Qt::Key_F1).toCombined() << QString();
    }
    void helpFits()
    {
        QFETCH(int, key);
        QFETCH(QString, opening);
        QWidget window;
        new HelpActions(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool checked = false;
        QString text;
        // Armed before the key press, because a modal dialog holds up press() until it is closed;
        // reject() below ends it.
        UserInput::whenModal<QDialog>(this, [&checked, &text](QDialog* dialog) {
            checkFits(dialog);
            // The browser belongs to the guide; in the other row the text stays empty and so does
            // the expected opening.
            if (auto* guide = dialog->findChild<QTextBrowser*>(QStringLiteral("tbManual")))
                text = guide->toPlainText();
            checked = true;
            dialog->reject();
        });
        UserInput::press(Qt::Key(key & ~Qt::KeyboardModifierMask),
                         Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        // Without this a key that opened nothing would pass, as the checks in the handler would
        // not have run.
        QVERIFY(checked);
        QVERIFY2(text.startsWith(opening), qPrintable(text.left(80)));
    }

    void mainWindowFits()
    {
        TestWindow window(FDir.filePath(QStringLiteral("tolv_conf.ini")), TfmMain::StartPort::Demo);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        checkFits(&window);
    }
};

// The offscreen platform given a screen of that size at the usual 96 dpi (X gives -dpi 120
// without Xft.dpi no more), and the scale set, before the
// application starts.
int main(int argc, char* argv[])
{
    // Lives until main() returns, so the description is there as long as the application runs.
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screen.json"));
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen's description");
    // The description keeps a device pixel ratio of 1, which leaves QT_SCALE_FACTOR as the one
    // source of scaling.
    json.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    // Closing writes out the buffered text before the platform plugin reads the file.
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    QApplication app(argc, argv);
    TestDialogsOnSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dialogs_on_small_screen.moc"
