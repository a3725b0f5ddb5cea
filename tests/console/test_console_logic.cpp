// The console's rules without a widget: received text into line pieces, the program's
// transfers digested, and the history.

#include "console/CommandHistory.h"
#include "console/ExchangeDigest.h"
#include "console/ReceivedLines.h"

#include <QTest>

// Received bytes go through ReceivedLines, which decodes and splits them, and then through
// ExchangeDigest, which folds the program's file transfers into one line each. Both hand on pieces
// under one rule: the first piece continues the line still open, and each further piece starts a
// new one. CommandHistory stands apart from that path.
class TestConsoleLogic : public QObject {
    Q_OBJECT

private slots:
    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("no break") << "abc" << QStringList {QStringLiteral("abc")};
        // Even empty text gives one piece. The log takes the first piece without asking whether
        // there is one, so the list must not be empty.
        QTest::newRow("empty") << "" << QStringList {QStringLiteral("")};
        // A line break leaves an empty last piece, the new line that later text will continue.
        QTest::newRow("cr lf ends a line") << "def\r\n" << QStringList {QStringLiteral("def"), QStringLiteral("")};
        QTest::newRow("lone lf") << "a\nb" << QStringList {QStringLiteral("a"), QStringLiteral("b")};
        // Only the LF breaks the line and a CR is dropped wherever it stands, so this order
        // doesn't make two breaks.
        QTest::newRow("lf cr ends one line") << "a\n\rb" << QStringList {QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("two lf leave an empty line")
            << "\r\n\r\n"
            << QStringList {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
        QTest::newRow("lone cr is dropped") << "12\r34" << QStringList {QStringLiteral("1234")};
        QTest::newRow("cr does not return to line start") << "abc\rX" << QStringList {QStringLiteral("abcX")};
        // The length is given because the text holds a zero byte, where a plain C string would
        // end.
        QTest::newRow("control bytes and prompt kept") << QString::fromLatin1("\x07\x1b[0m>\t\x00", 8)
                                                       << QStringList {QString::fromLatin1("\x07\x1b[0m>\t\x00", 8)};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(ReceivedLines::splitText(text), pieces);
    }

    void chunksAreWindows1251()
    {
        ReceivedLines lines;
        // The chunk ends inside the prompt's line. The next call returns only its own text, not
        // the "> " already handed out.
        QCOMPARE(lines.pieces("\xcf\xf0\xe8\xe2\xe5\xf2\r\n> "),
                 (QStringList {QStringLiteral("Привет"), QStringLiteral("> ")}));
        // Ё, ё and the dash lie outside the continuous run А to я of the code page, so a decoder
        // that only shifts letters by an offset would miss them.
        QCOMPARE(lines.pieces("\xa8\xb8\x96"), QStringList {QStringLiteral("Ёё–")});
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("newest first") << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                      << QStringList {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
        // The latest spelling is the one kept, not the first.
        QTest::newRow("case-insensitive duplicate replaced")
            << QStringList {QStringLiteral("HELP"), QStringLiteral("help")} << QStringList {QStringLiteral("help")};
        // Case is ignored beyond ASCII too.
        QTest::newRow("cyrillic case") << QStringList {QStringLiteral("ТЕСТ"), QStringLiteral("x"),
                                                       QStringLiteral("тест")}
                                       << QStringList {QStringLiteral("тест"), QStringLiteral("x")};
        // The repeated line leaves its old place, and the others keep their order.
        QTest::newRow("middle entry moves to top")
            << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b")}
            << QStringList {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
        // Lines are neither trimmed when stored nor when compared.
        QTest::newRow("blanks make a different line")
            << QStringList {QStringLiteral("a"), QStringLiteral("a "), QStringLiteral(" a")}
            << QStringList {QStringLiteral(" a"), QStringLiteral("a "), QStringLiteral("a")};
        QTest::newRow("same line twice") << QStringList {QStringLiteral("x"), QStringLiteral("x")}
                                         << QStringList {QStringLiteral("x")};
    }
    void history()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, history);
        CommandHistory commands;
        for (const QString& line : sent)
            commands.add(line);
        QCOMPARE(commands.entries(), history);
        // The model has to follow removals as well: "HELP" then "help" must leave one row, not
        // two.
        QCOMPARE(commands.model()->rowCount(), history.size());
    }

    // Chunks through the digest into the log's lines, as the page puts them together; a chunk
    // starting with "typed:" is a line sent from the console.
    void transfersDigested_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QStringList>("lines");
        // The reply's hex digits are counted over all its lines: 8 and 4 digits make 4 + 2 = 6
        // bytes. The prompt ends the transfer and remains as the open line.
        QTest::newRow("read in one chunk")
            << QByteArrayList {"rdfile config 0 0\r\n0A0B0C0D\r\n0E0F\r\n>"}
            << QStringList {QStringLiteral("rdfile config 0 0: 6 байт"), QStringLiteral(">")};
        // The cuts fall inside the verb, between CR and LF and in the middle of a byte. Counting
        // each chunk by itself would lose the byte split into "0" and "B".
        QTest::newRow("read cut anywhere")
            << QByteArrayList {"rdf", "ile config 0 0\r", "\n0A0", "B\r\n", ">"}
            << QStringList {QStringLiteral("rdfile config 0 0: 2 байта"), QStringLiteral(">")};
        // A write has its data in the command, so the hex is taken out of the line shown and
        // counted: 0A0B0C is 3 bytes.
        QTest::newRow("write carries its bytes")
            << QByteArrayList {"wrfile config 32 0A0B0C\r\n>"}
            << QStringList {QStringLiteral("wrfile config 32: 3 байта"), QStringLiteral(">")};
        // A reply line that is not hex is not counted as data but shown after the summary, so the
        // reason for the 0 bytes can be seen.
        QTest::newRow("the controller's error is kept")
            << QByteArrayList {"rdfile tanks.tbl 0 1600\r\nERROR: no file\r\n>"}
            << QStringList {QStringLiteral("rdfile tanks.tbl 0 1600: 0 байт"), QStringLiteral("ERROR: no file"),
                            QStringLiteral(">")};
        // The second command is echoed behind the prompt of the first, so it has to be recognised
        // after a ">" and the prompt kept in front of its summary.
        QTest::newRow("two transfers, then other lines")
            << QByteArrayList {"rdfile config 0 0\r\n00\r\n>", "wrfile config 0 FF\r\n>", "reload\r\nok\r\n>"}
            << QStringList {QStringLiteral("rdfile config 0 0: 1 байт"), QStringLiteral(">wrfile config 0: 1 байт"),
                            QStringLiteral(">reload"), QStringLiteral("ok"), QStringLiteral(">")};
        QTest::newRow("other lines pass")
            << QByteArrayList {"ver\r\n1.0\r\n>"}
            << QStringList {QStringLiteral("ver"), QStringLiteral("1.0"), QStringLiteral(">")};
        // The verb alone doesn't make a transfer; these lines have words where the numbers would
        // be and pass unchanged.
        QTest::newRow("a help text naming the commands")
            << QByteArrayList {"help\r\nrdfile NAME OFFSET LENGTH  print\r\nwrfile NAME OFFSET HEX  write\r\n>"}
            << QStringList {QStringLiteral("help"), QStringLiteral("rdfile NAME OFFSET LENGTH  print"),
                            QStringLiteral("wrfile NAME OFFSET HEX  write"), QStringLiteral(">")};
        // "rd" may still become "rdfile", so it can't be shown until the next chunk decides. Then
        // the held text comes out joined to the rest.
        QTest::newRow("a word like the verb")
            << QByteArrayList {"rd", "x 1\r\n>"} << QStringList {QStringLiteral("rdx 1"), QStringLiteral(">")};
        // A transfer typed by the user is shown in full. The command appears once because its text
        // comes from the echo, not from the call that announces it.
        QTest::newRow("typed in the console")
            << QByteArrayList {"typed:rdfile config 0 2", "rdfile config 0 2\r\n0A0B\r\n>"}
            << QStringList {QStringLiteral("rdfile config 0 2"), QStringLiteral("0A0B"), QStringLiteral(">")};
        // The prompt never came, so the typed line closes the transfer with what was counted and a
        // note that the reply is unfinished. The log then goes on with a new line for the echo.
        QTest::newRow("typing ends a transfer without reply")
            << QByteArrayList {"rdfile config 0 0\r\n0A0B\r\n", "typed:help", "help\r\n"}
            << QStringList {QStringLiteral("rdfile config 0 0: 2 байта, ответ не закончен"), QStringLiteral("help"),
                            QStringLiteral("")};
    }
    void transfersDigested()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QStringList, lines);
        ReceivedLines received;
        ExchangeDigest digest;
        // Starts with one open empty line, so there is always a last line to append to.
        QStringList log {QString()};
        const auto show = [&log](const QStringList& pieces) {
            // The first piece joins the open line and the rest become new lines. Pieces "a" and
            // "b" after an open ">" give ">a" and "b".
            log.last() += pieces.first();
            log << pieces.mid(1);
        };
        for (const QByteArray& chunk : chunks) {
            // The 6 is the length of "typed:". These chunks bypass ReceivedLines, since they stand
            // for input and not for received bytes.
            if (chunk.startsWith("typed:"))
                show(digest.sentFromConsole(QString::fromLatin1(chunk.mid(6))));
            else
                show(digest.digest(received.pieces(chunk)));
        }
        QCOMPARE(log, lines);
    }

    void heldTextShownOnFlush()
    {
        ExchangeDigest digest;
        // The transfer is still running, so nothing is shown yet, and that is returned as one
        // empty piece.
        QCOMPARE(digest.digest({QStringLiteral("rdfile config 0 0"), QStringLiteral("0A0B")}),
                 QStringList {QStringLiteral("")});
        // "0A0B" had no line end, so it isn't counted as data: the summary says 0 bytes and the
        // text itself follows. With a line end the same digits count as 2 bytes, as in the typing
        // row above.
        QCOMPARE(digest.flush(), (QStringList {QStringLiteral("rdfile config 0 0: 0 байт, ответ не закончен"),
                                               QStringLiteral("0A0B")}));
        // A possible start of "wrfile" is held back too. As no transfer had begun, flush gives it
        // back as it came, without a summary.
        QCOMPARE(digest.digest({QStringLiteral("wrf")}), QStringList {QStringLiteral("")});
        QCOMPARE(digest.flush(), QStringList {QStringLiteral("wrf")});
    }

    void bytesInRussian_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The ending depends on the last digit, except in the teens: 2 to 4 take "байта", so 32
        // does, but 112 ends in 12 and takes "байт". 14 and 11 check the same exception, 21 and
        // 1600 the ordinary endings.
        for (const auto& [count, text] : std::initializer_list<std::pair<int, const char*>> {{0, "0 байт"},
                                                                                             {1, "1 байт"},
                                                                                             {2, "2 байта"},
                                                                                             {4, "4 байта"},
                                                                                             {5, "5 байт"},
                                                                                             {11, "11 байт"},
                                                                                             {14, "14 байт"},
                                                                                             {21, "21 байт"},
                                                                                             {32, "32 байта"},
                                                                                             {112, "112 байт"},
                                                                                             {898, "898 байт"},
                                                                                             {1600, "1600 байт"}})
            QTest::newRow(text) << count << QString::fromUtf8(text);
    }
    void bytesInRussian()
    {
        QFETCH(int, count);
        QTEST(ExchangeDigest::bytesText(count), "text");
    }
};

QTEST_GUILESS_MAIN(TestConsoleLogic)
#include "test_console_logic.moc"
