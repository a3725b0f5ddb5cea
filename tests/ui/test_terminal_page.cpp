// The terminal page driven through its real widgets: received chunks into log lines, the
// command line, its history, and the view following new text.

#include "TerminalPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

// Feeds bytes to a terminal page and checks what its log, command line and history then hold. A
// test builds a Fixture, which plugs a recording send function into the page, then drives the real
// widgets with key and mouse events or calls AppendLog as if a chunk had arrived. Outgoing text is
// judged by the bytes in sent, incoming text by logLines, which gives one string per text block,
// so a missing or surplus line break changes the list. No state passes between tests, since a
// Fixture lives within one test or one pass of its loop.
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
    // The child pointers are found by object name and belong to page, which is declared first so
    // that it exists when their initialisers run.
    struct Fixture {
        TerminalPage page;
        QPlainTextEdit* log = page.findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
        QComboBox* line = page.findChild<QComboBox*>(QStringLiteral("cbTx"));
        QPushButton* send = page.findChild<QPushButton*>(QStringLiteral("btnSend"));
        QByteArrayList sent;
        bool sendSucceeds = true;

        Fixture()
        {
            // The lambda holds this, so a Fixture must stay where it was built. It reads
            // sendSucceeds at every call, which lets a test switch to failure midway.
            page.setSendFunction([this](const QByteArray& data) {
                if (sendSucceeds)
                    sent.append(data);
                return sendSucceeds;
            });
        }

        void type(const QString& text)
        {
            // Clearing first makes the line hold exactly the given text; for an empty string the
            // loop does nothing and the line stays empty.
            line->lineEdit()->clear();
            // Character by character with its text, so that Cyrillic is typed too.
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, line->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        void pressEnter() { QTest::keyClick(line->lineEdit(), Qt::Key_Return); }
    };

private slots:
    void chunksIntoLines_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("line split over chunks") << QByteArrayList{"abc", "def\r\n", "ghi"}
                                                << QStringList{"abcdef", "ghi"};
        // Two line feeds after "x" open two more blocks, hence three entries.
        QTest::newRow("empty lines after x") << QByteArrayList{"x", "\r\n\r\n"} << QStringList{"x", "", ""};
        QTest::newRow("lone cr dropped") << QByteArrayList{"12\r34"} << QStringList{"1234"};
        // A new document already has one empty block; the first chunk must fill it, not add a
        // second.
        QTest::newRow("first chunk") << QByteArrayList{"ok"} << QStringList{"ok"};
        QTest::newRow("cr and lf in separate chunks") << QByteArrayList{"a\r", "\nb"} << QStringList{"a", "b"};
        // The last line feed opens an empty third line, and the carriage returns after the line
        // feeds add nothing.
        QTest::newRow("lf cr") << QByteArrayList{"a\n\r", "b\n\r"} << QStringList{"a", "b", ""};
        QTest::newRow("echo, output and prompt")
            << QByteArrayList{"ver\r\n", "\xe2\xe5\xf0\xf1\xe8\xff 1.0\r\n>"}
            << QStringList{"ver", QStringLiteral("версия 1.0"), ">"};
        // The explicit length 4 keeps the zero byte and the "z" after it; without it the array
        // would end before the zero.
        QTest::newRow("control bytes kept") << QByteArrayList{QByteArray("\x07\x1b\x00z", 4)}
                                            << QStringList{QString::fromLatin1("\x07\x1b\x00z", 4)};
    }
    void chunksIntoLines()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QStringList, lines);
        Fixture f;
        for (const QByteArray& chunk : chunks)
            f.page.AppendLog(chunk);
        QCOMPARE(logLines(f.log), lines);
    }

    void typedTextContinuesLog()
    {
        // The log is not read-only; what the engineer types there must not break the appending.
        Fixture f;
        f.page.AppendLog("abc");
        // Typing here leaves the cursor just after "#", so the next chunk must go to the
        // document's end, not to the cursor, to give "#abcdef".
        f.log->moveCursor(QTextCursor::Start);
        QTest::keyClicks(f.log, "#");
        f.page.AppendLog("def\r\nx");
        QCOMPARE(logLines(f.log), (QStringList{"#abcdef", "x"}));
    }

    void sentBytes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArrayList>("sent");
        QTest::newRow("command plus cr") << "help" << QByteArrayList{"help\r"};
        QTest::newRow("blanks sent unchanged") << "   " << QByteArrayList{"   \r"};
        QTest::newRow("windows-1251") << QStringLiteral("тест") << QByteArrayList{"\xf2\xe5\xf1\xf2\r"};
        QTest::newRow("empty line sends nothing") << "" << QByteArrayList{};
    }
    void sentBytes()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArrayList, sent);
        // A fresh Fixture in each pass starts with nothing sent and no history, so Enter's result
        // cannot stand in for the button's.
        for (const bool byButton : {false, true}) {
            Fixture f;
            f.type(typed);
            if (byButton)
                QTest::mouseClick(f.send, Qt::LeftButton);
            else
                f.pressEnter();
            QCOMPARE(f.sent, sent);
            QCOMPARE(f.line->currentText(), QString());
            QCOMPARE(f.page.history(), typed.isEmpty() ? QStringList() : QStringList{typed});
        }
    }

    void historyThroughTheComboBox()
    {
        Fixture f;
        for (const char* command : {"HELP", "ver", "list"}) {
            f.type(QLatin1String(command));
            f.pressEnter();
        }
        // Typed in other case than the entry: sent as typed, replacing the entry.
        f.type("help");
        f.pressEnter();
        QCOMPARE(f.sent.last(), QByteArray("help\r"));
        // Newest first: the three commands give list, ver, HELP; "help" then replaces HELP and
        // goes to the front, so the count stays 3.
        QCOMPARE(f.page.history(), (QStringList{"help", "list", "ver"}));
        QCOMPARE(f.line->count(), 3);

        // An entry chosen from the middle of the list goes out again and moves to the top.
        f.line->setCurrentIndex(2);
        QCOMPARE(f.line->currentText(), QStringLiteral("ver"));
        f.pressEnter();
        QCOMPARE(f.sent.last(), QByteArray("ver\r"));
        QCOMPARE(f.page.history(), (QStringList{"ver", "help", "list"}));
        QCOMPARE(f.line->currentText(), QString());
    }

    void failedSendKeepsLineAndHistory()
    {
        Fixture f;
        f.type("first");
        f.pressEnter();
        f.sendSucceeds = false;
        f.type("second");
        f.pressEnter();
        // A refused send leaves the text in place for another try and must not enter the history.
        QCOMPARE(f.line->currentText(), QStringLiteral("second"));
        QCOMPARE(f.page.history(), QStringList{"first"});
        QCOMPARE(f.sent, QByteArrayList{"first\r"});
    }

    void viewFollowsOnlyFromTheBottom()
    {
        Fixture f;
        f.page.resize(500, 300);
        // The scroll bar's range depends on the viewport's real size, so the page has to be on
        // screen before lines are counted against it.
        f.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        QScrollBar* bar = f.log->verticalScrollBar();
        const auto receiveLines = [&](int count) {
            for (int i = 0; i < count; ++i)
                f.page.AppendLog(QByteArray("line ") + QByteArray::number(i) + "\r\n");
            QCoreApplication::processEvents();
        };

        receiveLines(200);
        // Guards the next check, which would pass trivially with value and maximum both 0.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(10);
        receiveLines(50);
        // With the view scrolled up, 50 more lines may raise the maximum but must not move the
        // reader from 10.
        QCOMPARE(bar->value(), 10);

        bar->setValue(bar->maximum());
        receiveLines(50);
        QCOMPARE(bar->value(), bar->maximum());
    }
};

QTEST_MAIN(TestTerminalPage)
#include "test_terminal_page.moc"
