// The terminal log as file bytes: Windows-1251, CR LF after every line, the open empty line
// left out; and the file replaced whole.

#include "base/Failure.h"
#include "console/LogFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The log reaches these functions as a list of lines whose last entry is the one still open.
// logFileBytes makes the bytes and writeLogFile puts them on disk, so the encoding is tested
// without a file and the writing without an encoding.
class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void bytes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines ended with cr lf")
            << QStringList {QStringLiteral("abc"), QStringLiteral("def")} << QByteArray("abc\r\ndef\r\n");
        QTest::newRow("open empty line left out")
            << QStringList {QStringLiteral("abc"), QStringLiteral("")} << QByteArray("abc\r\n");
        // Only the last empty entry is dropped; the one before it is a real blank line and keeps
        // its CR LF.
        QTest::newRow("empty lines kept")
            << QStringList {QStringLiteral("x"), QStringLiteral(""), QStringLiteral("")} << QByteArray("x\r\n\r\n");
        // A log with just its open line and a list with no lines at all both give an empty file.
        QTest::newRow("empty log") << QStringList {QStringLiteral("")} << QByteArray();
        QTest::newRow("no lines") << QStringList {} << QByteArray();
        // A last line with text in it, such as the prompt, does get a line end although it is
        // still open.
        QTest::newRow("cyrillic") << QStringList {QStringLiteral("версия 1.0"), QStringLiteral(">")}
                                  << QByteArray("\xe2\xe5\xf0\xf1\xe8\xff 1.0\r\n>\r\n");
        QTest::newRow("yo and numero") << QStringList {QStringLiteral("Ёё№")} << QByteArray("\xa8\xb8\xb9\r\n");
        // Lengths are given because of the zero byte: 4 characters and CR LF make 6 bytes. The
        // no-break space must not turn into a plain one.
        QTest::newRow("control bytes and nbsp kept")
            << QStringList {QString::fromLatin1("\x07\x00\xa0z", 4)} << QByteArray("\x07\x00\xa0z\r\n", 6);
    }
    void bytes()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        // Without a second argument the encoding is Windows-1251.
        QCOMPARE(logFileBytes(lines), bytes);
    }

    void utf8Bytes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        // UTF-8 differs in the line end as well, a single LF. The open empty line is left out here
        // too.
        QTest::newRow("lines ended with lf")
            << QStringList {QStringLiteral("abc"), QStringLiteral("def"), QString()} << QByteArray("abc\ndef\n");
        QTest::newRow("cyrillic") << QStringList {QStringLiteral("версия 1.0"), QStringLiteral(">")}
                                  << QByteArray("\xd0\xb2\xd0\xb5\xd1\x80\xd1\x81\xd0\xb8\xd1\x8f 1.0\n>\n");
        // The byte A0 of Windows-1251 becomes the two bytes C2 A0.
        QTest::newRow("nbsp") << QStringList {QString::fromLatin1("\xa0z", 2)} << QByteArray("\xc2\xa0z\n");
    }
    void utf8Bytes()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QCOMPARE(logFileBytes(lines, LogEncoding::Utf8), bytes);
    }

    // The dialog's kinds of file name their encoding, and say which one each is.
    void filtersNameTheirEncoding()
    {
        const QStringList filters = logFileFilters();
        QCOMPARE(filters.size(), 2);
        // The encoding's value serves as the index into the list, so the order of the filters and
        // that of LogEncoding have to change together.
        QVERIFY(filters.at(int(LogEncoding::Utf8)).contains(QLatin1String("UTF-8")));
        QVERIFY(filters.at(int(LogEncoding::Windows1251)).contains(QLatin1String("Windows-1251")));
        // The way back, from the chosen filter's text to the encoding, must agree with those
        // positions.
        QCOMPARE(logEncodingOfFilter(filters.at(0)), LogEncoding::Utf8);
        QCOMPARE(logEncodingOfFilter(filters.at(1)), LogEncoding::Windows1251);
    }

    void fileReplacedWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new text, so that writing over it without cutting the file would leave a
        // visible tail.
        old.write("a much longer earlier log\r\n");
        old.close();

        writeLogFile(path, "ok\r\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ok\r\n"));
    }

    void failureNamesTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The directory "missing" doesn't exist, so the file can't be created there.
        const QString path = dir.filePath(QStringLiteral("missing/log.txt"));
        try {
            writeLogFile(path, "ok\r\n");
            QFAIL("no failure raised");
        } catch (const Failure& failure) {
            // The whole path is expected in the message, not just the file name.
            QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
        }
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
