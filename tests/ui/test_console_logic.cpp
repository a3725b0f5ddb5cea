// The console's rules without a widget: received text into line pieces, and the history.

#include "CommandHistory.h"
#include "ReceivedLines.h"

#include <QTest>

// Runs table-driven checks on text splitting, chunk decoding and the command history, with no
// window involved. Each _data() method fills rows that the method of the same name fetches by
// column name, so the names in addColumn and QFETCH must match. A fresh object is built per row,
// so no history carries over from one row to the next.
class TestConsoleLogic : public QObject {
    Q_OBJECT

private slots:
    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("no break") << "abc" << QStringList{"abc"};
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("cr lf ends a line") << "def\r\n" << QStringList{"def", ""};
        QTest::newRow("lone lf") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("lf cr ends one line") << "a\n\rb" << QStringList{"a", "b"};
        QTest::newRow("two lf leave an empty line") << "\r\n\r\n" << QStringList{"", "", ""};
        QTest::newRow("lone cr is dropped") << "12\r34" << QStringList{"1234"};
        QTest::newRow("cr does not return to line start") << "abc\rX" << QStringList{"abcX"};
        // The length 8 is given because the text ends in a zero byte, which would otherwise end
        // the string.
        QTest::newRow("control bytes and prompt kept") << QString::fromLatin1("\x07\x1b[0m>\t\x00", 8)
                                                       << QStringList{QString::fromLatin1("\x07\x1b[0m>\t\x00", 8)};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(ReceivedLines::splitText(text), pieces);
    }

    void chunksAreWindows1251()
    {
        // One object takes both chunks. The unfinished "> " of the first is not put in front of
        // the second: each call returns only its own text.
        ReceivedLines lines;
        QCOMPARE(lines.pieces("\xcf\xf0\xe8\xe2\xe5\xf2\r\n> "), (QStringList{QStringLiteral("Привет"), "> "}));
        QCOMPARE(lines.pieces("\xa8\xb8\x96"), QStringList{QStringLiteral("Ёё–")});
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("newest first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
        QTest::newRow("case-insensitive duplicate replaced") << QStringList{"HELP", "help"} << QStringList{"help"};
        QTest::newRow("cyrillic case") << QStringList{"ТЕСТ", "x", "тест"} << QStringList{"тест", "x"};
        QTest::newRow("middle entry moves to top") << QStringList{"a", "b", "c", "b"} << QStringList{"b", "c", "a"};
        // Lines are compared untrimmed, so three entries stay.
        QTest::newRow("blanks make a different line") << QStringList{"a", "a ", " a"} << QStringList{" a", "a ", "a"};
        QTest::newRow("same line twice") << QStringList{"x", "x"} << QStringList{"x"};
    }
    void history()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, history);
        CommandHistory commands;
        for (const QString& line : sent)
            commands.add(line);
        // An equal line is removed and the new spelling goes on top: a, b, c, b gives b, c, a.
        QCOMPARE(commands.entries(), history);
        QCOMPARE(commands.model()->rowCount(), history.size());
    }
};

QTEST_GUILESS_MAIN(TestConsoleLogic)
#include "test_console_logic.moc"
