// The terminal page driven through its real widgets: received chunks into log lines, the
// command line, its history, the view following new text, and the log's menu.

#include "base/Failure.h"
#include "tests/support/UserInput.h"
#include "ui/terminal/TerminalPage.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

QStringList logLines(const QPlainTextEdit* log)
{
    QStringList lines;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

} // namespace

class TestTerminalPage : public QObject {
    Q_OBJECT

private:
    // The page is the first member because the pointers after it are looked up in it, and members
    // are initialised in the order they are declared. For the same reason dir comes before saveAs.
    struct Fixture {
        TerminalPage page;
        QPlainTextEdit* log = page.findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
        QComboBox* line = page.findChild<QComboBox*>(QStringLiteral("cbTx"));
        QPushButton* send = page.findChild<QPushButton*>(QStringLiteral("btnSend"));
        QByteArrayList sent;
        // Set to false to make the send function throw, as a closed port does.
        bool sendSucceeds = true;
        QTemporaryDir dir;
        // The name handed to the page when it asks where to save; empty stands for a cancelled
        // dialog.
        QString saveAs = dir.filePath(QStringLiteral("журнал.txt"));
        int namesAsked = 0;
        QStringList failures;

        Fixture()
        {
            // With no delay between arrival and display, one round of the event loop is enough for
            // receive() to show its chunk.
            page.setShowIntervalMs(0);
            // Failure is reported to the page by an exception, so a line counts as sent when the
            // function returns.
            page.setSendFunction([this](const QByteArray& data) {
                if (!sendSucceeds)
                    throw Failure(QStringLiteral("COM7: порт закрыт"));
                sent.append(data);
            });
            page.setFileNameChooser([this] {
                ++namesAsked;
                return saveAs;
            });
            page.setFailureDisplay([this](const QString& message) { failures.append(message); });
        }

        // A chunk from the port, shown as the event loop shows it.
        void receive(const QByteArray& chunk)
        {
            page.AppendLog(chunk);
            QCoreApplication::processEvents();
        }

        // The saved file with the time before each line checked and taken off.
        QByteArray saved() const
        {
            QFile file(saveAs);
            if (!file.open(QIODevice::ReadOnly))
                return QByteArray("(no file)");
            // The time takes 12 characters, as in 10:05:00.000, and two blanks follow: the 14
            // characters that mid(14) takes off below.
            static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
            QByteArray bytes;
            for (const QByteArray& line : file.readAll().split('\n')) {
                // Skips the empty piece after the last LF. A blank log line does not land here:
                // with CR LF it still holds its CR, has no time and is reported as such.
                if (line.isEmpty())
                    continue;
                // The bytes are Windows-1251, but Latin-1 maps each of them to one character,
                // which is enough to match the digits in front.
                if (!time.match(QString::fromLatin1(line)).hasMatch())
                    return "(no time) " + line;
                bytes += line.mid(14) + '\n';
            }
            return bytes;
        }

        // For tests that press the log's keys: these need an active window and the focus in the
        // log. The result tells whether both were reached.
        bool showWithLogFocused()
        {
            page.resize(500, 300);
            page.show();
            page.activateWindow();
            if (!QTest::qWaitForWindowActive(&page))
                return false;
            log->setFocus();
            return log->hasFocus();
        }

        // As a user: a click on the command line, its text replaced, keys through the window.
        void type(const QString& text)
        {
            // A test may type several lines; the window is shown and activated for the first and
            // left alone afterwards.
            if (!page.isActiveWindow()) {
                page.resize(500, 300);
                page.show();
                page.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&page));
            }
            UserInput::click(line);
            QVERIFY(UserInput::focusIsIn(line));
            // Clears what an earlier failed send or a chosen history entry left in the line. With
            // an empty text given, the line simply stays empty.
            UserInput::press(Qt::Key_A, Qt::ControlModifier);
            UserInput::press(Qt::Key_Delete);
            UserInput::type(text);
        }
        void pressEnter() { UserInput::press(Qt::Key_Return); }
    };

private slots:
    // How bytes become lines is tabled in test_console_logic; here, what the page adds: lines
    // across chunks, and the code page on the way to the view.
    void chunksIntoLines_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("line split over chunks") << QByteArrayList {"abc", "def\r\n", "ghi"}
                                                << QStringList {QStringLiteral("abcdef"), QStringLiteral("ghi")};
        // CR and LF belong together even when they arrive apart: one line break, not two.
        QTest::newRow("cr and lf in separate chunks")
            << QByteArrayList {"a\r", "\nb"} << QStringList {QStringLiteral("a"), QStringLiteral("b")};
        // The prompt has no line end yet and still shows, as an open line. The six high bytes are
        // "версия" in Windows-1251.
        QTest::newRow("echo, output and prompt")
            << QByteArrayList {"ver\r\n", "\xe2\xe5\xf0\xf1\xe8\xff 1.0\r\n>"}
            << QStringList {QStringLiteral("ver"), QStringLiteral("версия 1.0"), QStringLiteral(">")};
    }
    void chunksIntoLines()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QStringList, lines);
        Fixture f;
        for (const QByteArray& chunk : chunks)
            f.receive(chunk);
        QCOMPARE(logLines(f.log), lines);
    }

    void typedTextContinuesLog()
    {
        // The log is not read-only; what the engineer types there must not break the appending.
        Fixture f;
        f.receive("abc");
        // Puts the user's cursor at the very start. A page that inserted at that cursor would give
        // "#defabc"; the new text has to go to the end of the open line.
        f.log->moveCursor(QTextCursor::Start);
        QTest::keyClicks(f.log, QStringLiteral("#"));
        f.receive("def\r\nx");
        QCOMPARE(logLines(f.log), (QStringList {QStringLiteral("#abcdef"), QStringLiteral("x")}));
    }

    void sentBytes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArrayList>("sent");
        QTest::newRow("command plus cr") << "help" << QByteArrayList {"help\r"};
        // Blanks are a command like others and are not trimmed; the row below shows that an empty
        // line is what sends nothing, not even a CR.
        QTest::newRow("blanks sent unchanged") << "   " << QByteArrayList {"   \r"};
        // One byte per letter: four letters and the CR make five bytes, where UTF-8 would make
        // nine.
        QTest::newRow("windows-1251") << QStringLiteral("тест") << QByteArrayList {"\xf2\xe5\xf1\xf2\r"};
        QTest::newRow("empty line sends nothing") << "" << QByteArrayList {};
    }
    void sentBytes()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArrayList, sent);
        // The button and the Enter key must behave alike. The Fixture is new in each round, or the
        // second would find the first one's bytes and history.
        for (const bool byButton : {false, true}) {
            Fixture f;
            f.type(typed);
            if (byButton)
                QTest::mouseClick(f.send, Qt::LeftButton);
            else
                f.pressEnter();
            QCOMPARE(f.sent, sent);
            QCOMPARE(f.line->currentText(), QString());
            // The history keeps the text as typed, without the CR that was sent, and takes in no
            // empty line.
            QCOMPARE(f.page.history(), typed.isEmpty() ? QStringList() : QStringList {typed});
        }
    }

    void charactersWithoutAWindows1251ByteAreRefused()
    {
        Fixture f;
        f.type(QStringLiteral("ver\u4e2d №1"));
        f.pressEnter();
        // The Chinese character is dropped while typing and the rest goes out, the number sign as
        // \xb9. The literal is split because a digit right after \xb9 would be read as part of the
        // escape.
        QCOMPARE(f.sent, QByteArrayList {"ver \xb9"
                                         "1\r"});
    }

    void historyThroughTheComboBox()
    {
        Fixture f;
        for (const char* command : {"HELP", "ver", "list"}) {
            f.type(QLatin1String(command));
            f.pressEnter();
        }
        // Typed in other case than the entry: sent as typed, replacing the entry.
        f.type(QStringLiteral("help"));
        f.pressEnter();
        QCOMPARE(f.sent.last(), QByteArray("help\r"));
        // Before "help" the history was list, ver, HELP. The entry that differs in case alone is
        // removed and the new spelling put on top, so three entries remain, not four.
        QCOMPARE(f.page.history(),
                 (QStringList {QStringLiteral("help"), QStringLiteral("list"), QStringLiteral("ver")}));
        QCOMPARE(f.line->count(), 3);

        // An entry chosen from the middle of the list goes out again and moves to the top.
        f.line->setCurrentIndex(2);
        // The list is now help, list, ver, counted from 0, so index 2 is "ver".
        QCOMPARE(f.line->currentText(), QStringLiteral("ver"));
        f.pressEnter();
        QCOMPARE(f.sent.last(), QByteArray("ver\r"));
        QCOMPARE(f.page.history(),
                 (QStringList {QStringLiteral("ver"), QStringLiteral("help"), QStringLiteral("list")}));
        QCOMPARE(f.line->currentText(), QString());
    }

    void failedSendKeepsLineAndHistory()
    {
        Fixture f;
        f.type(QStringLiteral("first"));
        f.pressEnter();
        f.sendSucceeds = false;
        f.type(QStringLiteral("second"));
        f.pressEnter();
        // The line stays in the box to be sent again, and the history does not take it, since
        // nothing has gone out.
        QCOMPARE(f.line->currentText(), QStringLiteral("second"));
        QCOMPARE(f.page.history(), QStringList {QStringLiteral("first")});
        QCOMPARE(f.sent, QByteArrayList {"first\r"});
        // Told in the log on a line of its own, no box; what arrives next starts a fresh line.
        QVERIFY(f.failures.isEmpty());
        // Arrives without a line break in front, so it would run on after the message if the
        // message did not end its own line.
        f.receive("ok");
        QCOMPARE(logLines(f.log).mid(logLines(f.log).size() - 2),
                 (QStringList {QStringLiteral("[Строка не отправлена: COM7: порт закрыт]"), QStringLiteral("ok")}));
    }

    // Lines typed while a transfer runs go out after it, in order; the first that fails
    // keeps the rest from going out after it.
    void linesTypedDuringATransferWaitForItsEnd()
    {
        Fixture f;
        f.page.setTransferRunning(true);
        for (const char* command : {"help", "ver", "list"}) {
            f.type(QLatin1String(command));
            f.pressEnter();
        }
        // Nothing may go out while the transfer has the port, yet the box is emptied at once: the
        // lines are held by the page, and the note counts them.
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.line->currentText(), QString());
        QCOMPARE(f.page.waitingNote(), QStringLiteral("Строк ждёт окончания обмена с контроллером: 3"));
        // The end of the transfer is what sends the waiting lines; no further key is pressed.
        f.page.setTransferRunning(false);
        QCOMPARE(f.sent, (QByteArrayList {"help\r", "ver\r", "list\r"}));
        QCOMPARE(f.page.waitingNote(), QString());

        f.page.setTransferRunning(true);
        f.type(QStringLiteral("a"));
        f.pressEnter();
        QCOMPARE(f.page.waitingNote(), QStringLiteral("Строка ждёт окончания обмена с контроллером"));
        f.type(QStringLiteral("b"));
        f.pressEnter();
        // "a" and "b" are both waiting when the port starts to fail.
        f.sendSucceeds = false;
        f.page.setTransferRunning(false);
        // One message for two lines: "a" fails, and "b" is not tried after it.
        QCOMPARE(logLines(f.log).count(QStringLiteral("[Строка не отправлена: COM7: порт закрыт]")), 1);
        f.sendSucceeds = true;
        f.page.setTransferRunning(true);
        // The next end of a transfer sends nothing, although the port works again. The waiting
        // lines were dropped with the failure, so the count stays at the three of the first round.
        f.page.setTransferRunning(false);
        QCOMPARE(f.sent.size(), 3);
    }

    void viewFollowsOnlyFromTheBottom()
    {
        Fixture f;
        // The size is fixed so that the 200 lines below surely overflow the view and give the
        // scroll bar a range.
        f.page.resize(500, 300);
        f.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        QScrollBar* bar = f.log->verticalScrollBar();
        const auto receiveLines = [&](int count) {
            for (int i = 0; i < count; ++i)
                f.receive(QByteArray("line ") + QByteArray::number(i) + "\r\n");
            QCoreApplication::processEvents();
        };

        receiveLines(200);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolled up to read, the view must stay where it is while 50 more lines arrive.
        bar->setValue(10);
        receiveLines(50);
        QCOMPARE(bar->value(), 10);

        // Back at the bottom, following starts again without any other action.
        bar->setValue(bar->maximum());
        receiveLines(50);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The file's bytes are tabled in test_log_file; here, that the page hands over its lines
    // as shown, whatever the view does with them.
    void saveWritesTheLogAsShown_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArray>("file");
        // The prompt had no line end when it was saved; the file closes it with CR LF like the
        // other lines.
        QTest::newRow("echo, cyrillic output and prompt")
            << QByteArrayList {"ver\r\n", "\xe2\xe5\xf0\xf1\xe8\xff 1.0\r\n>"}
            << QByteArray("ver\r\n\xe2\xe5\xf0\xf1\xe8\xff 1.0\r\n>\r\n");
        // Qt's toPlainText() turns no-break spaces into ordinary ones, so a file written from it
        // would hold \x20 in place of \xa0.
        QTest::newRow("nbsp and control bytes as received")
            << QByteArrayList {"\xa0x\x07\xa0"} << QByteArray("\xa0x\x07\xa0\r\n");
        // 400 characters wrap several times in a view 300 pixels wide, but wrapping is a matter of
        // display and must not add line breaks to the file.
        QTest::newRow("a wrapped long line stays one")
            << QByteArrayList {QByteArray(400, 'w')} << QByteArray(400, 'w') + "\r\n";
    }
    void saveWritesTheLogAsShown()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArray, file);
        Fixture f;
        f.page.resize(300, 200);
        f.page.show();
        for (const QByteArray& chunk : chunks)
            f.receive(chunk);
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        // Checked before the contents, so that a save that failed shows its reason.
        QCOMPARE(f.failures, QStringList());
        QCOMPARE(f.saved(), file);
    }

    void logKeepsTheNewestLines()
    {
        Fixture f;
        constexpr int Received = 100010;
        QByteArray burst;
        for (int i = 0; i < Received; ++i)
            burst += "line " + QByteArray::number(i) + "\r\n";
        // The whole burst comes as one chunk, so the limit has to hold within a single update too.
        f.receive(burst);
        const QStringList lines = logLines(f.log);
        // The open line after the last LF counts as one of the lines kept.
        QCOMPARE(lines.size(), 100000);
        const int dropped = Received + 1 - 100000;
        QCOMPARE(lines.first(), QStringLiteral("line %1").arg(dropped));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("line %1").arg(Received - 1));

        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QVERIFY(f.saved().startsWith("line " + QByteArray::number(dropped) + "\r\n"));
        // The open line is empty here and is not written, otherwise saved() would report a line
        // without a time.
        QVERIFY(f.saved().endsWith("line " + QByteArray::number(Received - 1) + "\r\n"));
    }

    void logIsFixedPitch()
    {
        Fixture f;
        QVERIFY(QFontInfo(f.log->font()).fixedPitch());
    }

    void saveReplacesAnEarlierFile()
    {
        Fixture f;
        // Longer than what is saved second: if the file were overwritten without being cut, the
        // rest of these letters would follow the "b".
        f.receive(QByteArray(100, 'a') + "\r\n");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        UserInput::trigger(&f.page, QStringLiteral("Очистить"));
        f.receive("b\r\n");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QCOMPARE(f.saved(), QByteArray("b\r\n"));
    }

    void saveCancelledWritesNothing()
    {
        Fixture f;
        // An empty name is how the chooser reports a cancelled dialog. The page must have asked
        // once, then neither write nor complain.
        f.saveAs.clear();
        f.receive("x\r\n");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QCOMPARE(f.namesAsked, 1);
        QCOMPARE(f.failures, QStringList());
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
    }

    void saveFailureShownWithItsReason()
    {
        Fixture f;
        // The folder does not exist, so the file cannot be created there.
        f.saveAs = f.dir.filePath(QStringLiteral("нет такой папки/журнал.txt"));
        f.receive("x\r\n");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QCOMPARE(f.failures.size(), 1);
        // The path in the message is written with the separators of the platform.
        QVERIFY2(f.failures.first().contains(QDir::toNativeSeparators(f.saveAs)), qPrintable(f.failures.first()));
        QVERIFY(!QFile::exists(f.saveAs));
    }

    void clearingStartsAFreshLine()
    {
        Fixture f;
        f.receive("ab\r\ncd");
        UserInput::trigger(&f.page, QStringLiteral("Очистить"));
        // A cleared document still has one block, hence a single empty line and not an empty list.
        QCOMPARE(logLines(f.log), QStringList {QStringLiteral("")});
        f.receive("ef\r\ngh");
        // "cd" was still open when the log was cleared. What follows must not be joined to it, nor
        // may the old text come back.
        QCOMPARE(logLines(f.log), (QStringList {QStringLiteral("ef"), QStringLiteral("gh")}));
    }

    void menuHoldsTheLogActions()
    {
        Fixture f;
        QVERIFY(f.showWithLogFocused());
        f.receive("abc\r\n");

        // Opens the context menu, reads its entries and closes it. The menu runs its own event
        // loop inside sendEvent(), so the reading is queued beforehand and happens while the menu
        // is up. The locals it refers to are still alive, as sendEvent() returns after the menu is
        // closed.
        const auto openMenu = [&] {
            QStringList entries;
            QList<bool> enabled;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                // If no menu came up both lists stay empty, and the comparisons in the test fail.
                if (!menu)
                    return;
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator())
                        continue;
                    // Text and shortcut are joined by a tab, so an entry without a shortcut ends
                    // in a bare tab, as the last one does.
                    entries.append(action->text() + QLatin1Char('\t') + action->shortcut().toString());
                    enabled.append(action->isEnabled());
                }
                // Lets sendEvent() return; with the menu left open the test would hang.
                menu->close();
            });
            const QPoint at = f.log->viewport()->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.log->viewport()->mapToGlobal(at));
            QApplication::sendEvent(f.log->viewport(), &event);
            return std::make_pair(entries, enabled);
        };

        const auto [entries, enabled] = openMenu();
        QCOMPARE(entries, (QStringList {QStringLiteral("Копировать\tCtrl+C"), QStringLiteral("Выделить всё\tCtrl+A"),
                                        QStringLiteral("Очистить\tCtrl+L"), QStringLiteral("Сохранить в файл…\tCtrl+S"),
                                        QStringLiteral("Показывать обмен полностью\t")}));
        // Nothing selected, nothing to copy.
        QCOMPARE(enabled, (QList<bool> {false, true, true, true, true}));

        f.log->selectAll();
        // With text selected, copying is enabled; the other four entries are as before.
        QCOMPARE(openMenu().second, (QList<bool> {true, true, true, true, true}));
        // The same actions for the window's menu bar.
        QList<QAction*> inMenu = f.log->actions();
        inMenu.removeIf([](QAction* action) { return action->isSeparator(); });
        // The same action objects in the same order, not copies, so their state and shortcuts
        // agree in both menus.
        QCOMPARE(f.page.logActions(), inMenu);
    }

    void logKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("onLog");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("namesAsked");
        QTest::addColumn<QString>("selected");
        const QStringList kept {QStringLiteral("abc"), QStringLiteral("de")};
        QTest::newRow("ctrl+l clears") << QKeySequence(QStringLiteral("Ctrl+L")) << true
                                       << QStringList {QStringLiteral("")} << 0 << QStringLiteral("");
        QTest::newRow("ctrl+s saves") << QKeySequence(QStringLiteral("Ctrl+S")) << true << kept << 1
                                      << QStringLiteral("");
        // selectedText() separates paragraphs with U+2029 and not with a line feed.
        QTest::newRow("ctrl+a selects all")
            << QKeySequence(QStringLiteral("Ctrl+A")) << true << kept << 0 << QStringLiteral("abc\u2029de");
        // The keys of the log act while the focus is in the log. On the command line they must
        // neither clear it nor ask for a file name.
        QTest::newRow("ctrl+l on the command line")
            << QKeySequence(QStringLiteral("Ctrl+L")) << false << kept << 0 << QStringLiteral("");
        QTest::newRow("ctrl+s on the command line")
            << QKeySequence(QStringLiteral("Ctrl+S")) << false << kept << 0 << QStringLiteral("");
    }
    void logKeys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, onLog);
        QFETCH(QStringList, lines);
        QFETCH(int, namesAsked);
        QFETCH(QString, selected);
        Fixture f;
        QVERIFY(f.showWithLogFocused());
        // Leaves "de" as an open line, so that clearing and selecting are tried with an unfinished
        // line in the log.
        f.receive("abc\r\nde");
        QWidget* target = f.log;
        if (!onLog) {
            target = f.line->lineEdit();
            target->setFocus();
        }
        QTest::keySequence(target, keys);
        QCOMPARE(logLines(f.log), lines);
        QCOMPARE(f.namesAsked, namesAsked);
        QCOMPARE(f.log->textCursor().selectedText(), selected);
    }

    void copyPutsTheSelectionOnTheClipboard()
    {
        Fixture f;
        QVERIFY(f.showWithLogFocused());
        f.receive(QByteArray("\xf2\xe5\xf1\xf2\r\nx"));
        // Otherwise text left by another program could be taken for the copy.
        QApplication::clipboard()->clear();
        QTest::keySequence(f.log, QKeySequence(QStringLiteral("Ctrl+A")));
        QTest::keySequence(f.log, QKeySequence(QStringLiteral("Ctrl+C")));
        // On the clipboard the paragraphs are separated by an ordinary line feed, and the
        // Windows-1251 bytes have become letters.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("тест\nx"));
    }

    void sendButtonSaysWhatItDoes()
    {
        Fixture f;
        f.page.resize(900, 300);
        f.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        QCOMPARE(f.send->text(), QStringLiteral("Отправить"));
        // A narrower button would cut off its own label.
        QVERIFY(f.send->width() >= f.send->fontMetrics().horizontalAdvance(f.send->text()));
        f.type(QStringLiteral("help"));
        UserInput::click(f.send);
        QCOMPARE(f.sent, QByteArrayList {"help\r"});
    }

    // The rules are tabled in test_console_logic; here, that the page applies them by default
    // and the switch shows the exchange as it came, from where it is turned on.
    void transfersAsOneLineUnlessRaw()
    {
        Fixture f;
        // A command, its reply in hexadecimal and the next prompt. The digits 0A0B and 0C are
        // three bytes, the count shown in the one line that replaces the exchange.
        f.receive(">rdfile config 0 0\r\n0A0B\r\n0C\r\n>");
        QCOMPARE(logLines(f.log), (QStringList {QStringLiteral(">rdfile config 0 0: 3 байта"), QStringLiteral(">")}));
        QVERIFY(!f.page.rawExchange());

        // Stops in the middle of a command, right after the prompt already shown, so the switch is
        // turned on while an exchange is still open.
        f.receive("wrfile config 0 0A");
        UserInput::trigger(&f.page, QStringLiteral("Показывать обмен полностью"));
        QVERIFY(f.page.rawExchange());
        QCOMPARE(logLines(f.log),
                 (QStringList {QStringLiteral(">rdfile config 0 0: 3 байта"), QStringLiteral(">wrfile config 0 0A")}));
        f.receive("\r\n>rdfile config 0 1\r\n0A\r\n>");
        // The exchange condensed earlier keeps its short form; the switch does not bring its
        // digits back. The one received afterwards shows its command and its digits on separate
        // lines.
        QCOMPARE(logLines(f.log),
                 (QStringList {QStringLiteral(">rdfile config 0 0: 3 байта"), QStringLiteral(">wrfile config 0 0A"),
                               QStringLiteral(">rdfile config 0 1"), QStringLiteral("0A"), QStringLiteral(">")}));
    }

    void savedLinesCarryTheirTimes()
    {
        Fixture f;
        const QTime before = QTime::currentTime();
        f.receive("a\r\n\r\nb\r\n");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QFile file(f.saveAs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // "a", the blank line, "b" and the empty piece after the last LF.
        QCOMPARE(lines.size(), 4);
        // An empty line has no time of its own.
        QCOMPARE(lines.at(1), QByteArray("\r"));
        const QTime first =
            QTime::fromString(QString::fromLatin1(lines.at(0).left(12)), QStringLiteral("HH:mm:ss.zzz"));
        QVERIFY(first.isValid());
        // The line was received just after the clock was read; five seconds leave room for a slow
        // machine.
        QVERIFY(qAbs(first.msecsTo(before)) < 5000);
        QCOMPARE(lines.at(2).mid(12), QByteArray("  b\r"));
    }

    // The prompt arrives at 10:00, the command is typed at 10:05: its line says 10:05, as do the
    // lines of the reply received then.
    void aCommandLineTakesTheTimeItWasSent()
    {
        Fixture f;
        QTime now(10, 0);
        // The clock reads the local by reference, so assigning to it moves the page's time.
        f.page.setClock([&now] { return now; });
        f.receive("\r\n>");
        // The prompt's line is already in the log with 10:00 when the time moves on; the command
        // is going to continue that very line.
        now = QTime(10, 5);
        f.type(QStringLiteral("ver"));
        f.pressEnter();
        f.receive("ver\r\n1.0\r\n>");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QFile file(f.saveAs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY2(saved.contains("10:05:00.000  >ver\r\n"), saved.constData());
        QVERIFY2(saved.contains("10:05:00.000  1.0\r\n"), saved.constData());
        // The line must have given up the time of its prompt, not merely appear a second time with
        // the new one.
        QVERIFY2(!saved.contains("10:00:00.000  >ver"), saved.constData());
    }

    // Saved as the dialog's kind of file says: UTF-8 with LF, or Windows-1251 with CR LF.
    void savedInTheEncodingChosen()
    {
        Fixture f;
        // Replaces the Fixture's chooser, which returns a bare name; with that one the other tests
        // get Windows-1251 and CR LF.
        f.page.setFileNameChooser([&f] { return TerminalPage::LogFileChoice(f.saveAs, LogEncoding::Utf8); });
        f.receive("\xe2\xe5\xf0\xf1\xe8\xff\r\n");
        UserInput::trigger(&f.page, QStringLiteral("Сохранить в файл…"));
        QFile file(f.saveAs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The six letters take two bytes each in UTF-8, and the two blanks before them are those
        // that follow the time.
        QVERIFY(file.readAll().endsWith("  \xd0\xb2\xd0\xb5\xd1\x80\xd1\x81\xd0\xb8\xd1\x8f\n"));
    }

    void consoleAndCommandLineAreNamed()
    {
        Fixture f;
        QCOMPARE(QAccessible::queryAccessibleInterface(f.log)->text(QAccessible::Name),
                 QStringLiteral("Журнал терминала"));
        // The focus is in the box's line edit: that is what a screen reader names.
        QCOMPARE(QAccessible::queryAccessibleInterface(f.line->lineEdit())->text(QAccessible::Name),
                 QStringLiteral("Команда контроллеру"));
        // The button is named by its own caption.
        QCOMPARE(QAccessible::queryAccessibleInterface(f.send)->text(QAccessible::Name), QStringLiteral("Отправить"));
    }
};

QTEST_MAIN(TestTerminalPage)
#include "test_terminal_page.moc"
