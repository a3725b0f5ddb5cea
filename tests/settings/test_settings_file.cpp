// The settings file: read by Windows INI rules, written by changing the "port" line alone.

#include "base/Failure.h"
#include "base/SystemError.h"
#include "settings/SettingsFile.h"
#include "tests/support/FailureText.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

// Most tests put a text into tolv_conf.ini, build a SettingsFile on it and check either what the
// getters return or, after a write, the exact bytes of the file. They share one folder and one
// file name, so init clears the file before each test function and each data row.
class TestSettingsFile : public QObject {
    Q_OBJECT

private:
    // Returns the path so that the call can stand inside a SettingsFile constructor. A second call
    // in one test plays another program changing the file.
    QString writeSettings(const QByteArray& text)
    {
        const QString path = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        writeFile(path, text);
        return path;
    }

    // One folder for the whole run, deleted with its contents at the end. Other names made in it,
    // such as link.ini, stay until then, because init removes only tolv_conf.ini.
    QTemporaryDir FDir;

private slots:
    // Without this the "no file" row of writePort would find the file of the row before it, and
    // mkfifo and the links would fail on a name already taken. It removes a link itself, not what
    // the link points to, and it cannot remove a folder.
    void init() { QFile::remove(FDir.filePath(QStringLiteral("tolv_conf.ini"))); }

    void programPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("settings");
        QTest::newRow("no extension") << "/opt/tolv/tolv_conf"
                                      << "/opt/tolv/tolv_conf.ini";
        QTest::newRow("exe") << "C:/tolv/tolv_conf.exe"
                             << "C:/tolv/tolv_conf.ini";
        // The last dot of the path belongs to the folder. Cutting there would give
        // "/opt/tolv-1.ini", so only a dot in the file name counts as the start of an extension.
        QTest::newRow("dot in folder") << "/opt/tolv-1.1/tolv_conf"
                                       << "/opt/tolv-1.1/tolv_conf.ini";
        // Only the last extension is replaced; the earlier dot is part of the name.
        QTest::newRow("dots in name") << "/opt/tolv.conf.exe"
                                      << "/opt/tolv.conf.ini";
    }
    void programPath()
    {
        QFETCH(QString, program);
        QFETCH(QString, settings);
        QCOMPARE(SettingsFile::pathForProgram(program), settings);
    }

    void missingFileGivesDefaults()
    {
        // A missing file is a normal case: each setting takes its default, and reading must not
        // create the file.
        const SettingsFile settings(FDir.filePath(QStringLiteral("absent.ini")));
        QCOMPARE(settings.port(), 1);
        QCOMPARE(settings.legacyOperPassword(), QByteArray("370524"));
        QVERIFY(settings.devicePaths().isEmpty());
        QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("absent.ini"))));
    }

    void port_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << QByteArray("[conn]\nport=3\n") << 3;
        QTest::newRow("names in other case") << QByteArray("[CONN]\nPort=4\n") << 4;
        QTest::newRow("blanks around") << QByteArray("  [ conn ]  \n  port  =  5  \n") << 5;
        QTest::newRow("crlf") << QByteArray("[conn]\r\nport=6\r\n") << 6;
        QTest::newRow("quoted") << QByteArray("[conn]\nport=\"7\"\n") << 7;
        // Left in place, the three BOM bytes would stand before the '[' of the first line, the
        // section would not be recognized and the port would fall back to 1.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[conn]\nport=8\n") << 8;
        // The reader checks only that the value is a whole number; it passes on one that cannot be
        // a port number.
        QTest::newRow("negative is a whole number") << QByteArray("[conn]\nport=-2\n") << -2;
        QTest::newRow("no last newline") << QByteArray("[conn]\nport=9") << 9;
        QTest::newRow("first of two wins") << QByteArray("[conn]\nport=10\nport=11\n") << 10;
        QTest::newRow("not a number") << QByteArray("[conn]\nport=abc\n") << 1;
        QTest::newRow("fraction") << QByteArray("[conn]\nport=2.5\n") << 1;
        // A semicolon starts a comment only at the beginning of a line. Here the whole of "3 ;
        // main" is the value, which is not a number, so the default 1 is used.
        QTest::newRow("trailing words") << QByteArray("[conn]\nport=3 ; main\n") << 1;
        QTest::newRow("empty value") << QByteArray("[conn]\nport=\n") << 1;
        // The value is above 2147483647, the largest int, and gives the default instead of a
        // wrapped number.
        QTest::newRow("too large") << QByteArray("[conn]\nport=99999999999\n") << 1;
        QTest::newRow("commented out") << QByteArray("[conn]\n;port=3\n") << 1;
        QTest::newRow("other section") << QByteArray("[ports]\nport=3\n") << 1;
        QTest::newRow("before any section") << QByteArray("port=3\n[conn]\n") << 1;
        // The length is given because the text starts with a zero byte, at which a constructor
        // without a length would stop and make an empty array.
        QTest::newRow("junk line ignored") << QByteArray("\x00\xff junk\n[conn]\nport=4\n", 21) << 4;
    }
    void port()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, port);
        QCOMPARE(SettingsFile(writeSettings(text)).port(), port);
    }

    void demoPort_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo") << QByteArray("[conn]\nport=demo\n") << true;
        // Section, key and value are all compared without regard to case, and the quotes are taken
        // off first.
        QTest::newRow("other case, quoted") << QByteArray("[Conn]\nPORT=\"Demo\"\n") << true;
        QTest::newRow("number") << QByteArray("[conn]\nport=3\n") << false;
        QTest::newRow("no file text") << QByteArray() << false;
        QTest::newRow("other section") << QByteArray("[ports]\nport=demo\n") << false;
    }
    void demoPort()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, demo);
        const SettingsFile settings(writeSettings(text));
        QCOMPARE(settings.isDemoPort(), demo);
        // What a program without the demo controller makes of it.
        if (demo)
            QCOMPARE(settings.port(), 1);
    }

    void writeDemoPortAndBack()
    {
        // CRLF line ends and a second key are there to show that switching to demo and back
        // changes the value alone and ends with the very bytes it began with.
        const QString path = writeSettings("[conn]\r\nport=7\r\nlegacy_oper_psw=111111\r\n");
        // Each step uses a new SettingsFile, so what is checked comes from the disk and not from
        // values held in an object.
        SettingsFile(path).writeDemoPort();
        QCOMPARE(readFile(path), QByteArray("[conn]\r\nport=demo\r\nlegacy_oper_psw=111111\r\n"));
        QVERIFY(SettingsFile(path).isDemoPort());
        SettingsFile(path).writePort(7);
        QCOMPARE(readFile(path), QByteArray("[conn]\r\nport=7\r\nlegacy_oper_psw=111111\r\n"));
        QVERIFY(!SettingsFile(path).isDemoPort());
    }

    void writeCreatesTheFolder()
    {
        // Neither of the two folders exists yet, so the write has to make both levels. A new file
        // gets plain newlines, having no earlier line ends to follow.
        const QString path = FDir.filePath(QStringLiteral("config/tolv-conf/tolv_conf.ini"));
        SettingsFile(path).writePort(3);
        QCOMPARE(readFile(path), QByteArray("[conn]\nport=3\n"));
    }

    void legacyOperPassword_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("absent") << QByteArray("[conn]\nport=2\n") << QByteArray("370524");
        QTest::newRow("given") << QByteArray("[conn]\nLegacy_Oper_Psw=123456\n") << QByteArray("123456");
        // The value is handed over as raw bytes. Passing it through a UTF-8 decoder would damage
        // these six, which are not valid UTF-8.
        QTest::newRow("windows-1251 bytes kept") << QByteArray("[conn]\nlegacy_oper_psw=\xef\xe0\xf0\xee\xeb\xfc\n")
                                                 << QByteArray("\xef\xe0\xf0\xee\xeb\xfc");
    }
    void legacyOperPassword()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, password);
        QCOMPARE(SettingsFile(writeSettings(text)).legacyOperPassword(), password);
    }

    void devicePaths()
    {
        // Only keys made of COM, in either case, and plain digits count, and only in [ports].
        // "COM+4" is there because an ordinary number parser accepts the sign. For a repeated port
        // the first line wins, so COM3 stays /dev/pts/5. Blanks around the value go, the one
        // inside the path stays.
        const SettingsFile settings(writeSettings("[ports]\n"
                                                  "COM3=/dev/pts/5\n"
                                                  "com12 = /tmp/with blank/tty\n"
                                                  "COM3=/dev/second\n"
                                                  "COMx=/dev/null\n"
                                                  "COM=/dev/null\n"
                                                  "COM+4=/dev/null\n"
                                                  "LPT1=/dev/lp0\n"
                                                  "[conn]\n"
                                                  "COM5=/dev/null\n"));
        QMap<int, QString> expected;
        expected.insert(3, QStringLiteral("/dev/pts/5"));
        expected.insert(12, QStringLiteral("/tmp/with blank/tty"));
        QCOMPARE(settings.devicePaths(), expected);
    }

    void writePort_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A null array, unlike an empty one, tells writePort() to create no file before the write.
        QTest::newRow("no file") << QByteArray() << QByteArray("[conn]\nport=5\n");
        // The case of the names, the indent and the blanks around '=' are the user's own and stay;
        // only the 3 becomes 5.
        QTest::newRow("value replaced, rest kept")
            << QByteArray(
                   "; engineer's notes\n[Conn]\n  Port = 3\nlegacy_oper_psw=111111\n\n[ports]\nCOM5=/dev/pts/2\n")
            << QByteArray(
                   "; engineer's notes\n[Conn]\n  Port = 5\nlegacy_oper_psw=111111\n\n[ports]\nCOM5=/dev/pts/2\n");
        QTest::newRow("crlf and bom kept") << QByteArray("\xEF\xBB\xBF[conn]\r\nport=1\r\n[x]\r\na=1\r\n")
                                           << QByteArray("\xEF\xBB\xBF[conn]\r\nport=5\r\n[x]\r\na=1\r\n");
        // The new line goes after the last line of the section that has text, so the blank line
        // before [ports] still separates the two.
        QTest::newRow("key added to its section")
            << QByteArray("[conn]\nlegacy_oper_psw=222222\n\n[ports]\nCOM1=/dev/a\n")
            << QByteArray("[conn]\nlegacy_oper_psw=222222\nport=5\n\n[ports]\nCOM1=/dev/a\n");
        // The last line is ended first; otherwise the new key would run on into "x=1port=5".
        QTest::newRow("key added to a last section without newline")
            << QByteArray("[conn]\nx=1") << QByteArray("[conn]\nx=1\nport=5\n");
        // The added lines take the CRLF the file already uses, and the unfinished last line gets
        // one too.
        QTest::newRow("section appended")
            << QByteArray("[ports]\r\nCOM1=/dev/a") << QByteArray("[ports]\r\nCOM1=/dev/a\r\n[conn]\r\nport=5\r\n");
        QTest::newRow("quoted value replaced") << QByteArray("[conn]\nport=\"3\"\n") << QByteArray("[conn]\nport=5\n");
        // The reader takes the first of two, so changing that one is enough for the new port to
        // take effect.
        QTest::newRow("only the first of two")
            << QByteArray("[conn]\nport=3\nport=4\n") << QByteArray("[conn]\nport=5\nport=4\n");
        // A commented key is not the setting: it keeps its text, and a live line is added below
        // it.
        QTest::newRow("commented key left alone")
            << QByteArray("[conn]\n;port=3\n") << QByteArray("[conn]\n;port=3\nport=5\n");
    }
    void writePort()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // isNull and not isEmpty: an empty file and a missing one are different cases.
        const QString path = before.isNull() ? FDir.filePath(QStringLiteral("tolv_conf.ini")) : writeSettings(before);
        SettingsFile settings(path);
        settings.writePort(5);
        QCOMPARE(readFile(path), after);
        // The object that wrote must know the new port without being built again; the next check
        // reads the file afresh.
        QCOMPARE(settings.port(), 5);
        QCOMPARE(SettingsFile(path).port(), 5);
    }

    void writeKeepsChangesMadeAfterReading()
    {
        const QString path = writeSettings("[conn]\nport=2\n");
        SettingsFile settings(path);
        // The file changes after the object has read it. writePort must start from the text now on
        // disk, or this new line would be lost.
        writeSettings("[conn]\nport=2\nlegacy_oper_psw=333333\n");
        settings.writePort(4);
        QCOMPARE(readFile(path), QByteArray("[conn]\nport=4\nlegacy_oper_psw=333333\n"));
    }

    void writeThroughLinkKeepsLink()
    {
        const QString target = writeSettings("[conn]\nport=2\n");
        const QString link = FDir.filePath(QStringLiteral("link.ini"));
        // Replacing the file at the link's own path would turn the link into a regular file and
        // leave the target at port=2, so the write has to go to the file behind it.
        QVERIFY(QFile::link(target, link));
        SettingsFile(link).writePort(6);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), QByteArray("[conn]\nport=6\n"));
    }

    void writeFailureRaises()
    {
        // A regular file where a folder should be: nothing can be created below it.
        const QString notAFolder = writeSettings("[conn]\nport=2\n");
        SettingsFile settings(notAFolder + QStringLiteral("/tolv_conf.ini"));
        // If nothing is thrown, QFAIL ends the test here. The message has to contain the path, so
        // that the user can tell which file is meant.
        try {
            settings.writePort(3);
            QFAIL("no failure raised");
        } catch (const Failure& failure) {
            QVERIFY(failure.message().contains(notAFolder));
        }
        QCOMPARE(readFile(notAFolder), QByteArray("[conn]\nport=2\n"));
    }

    // A FIFO would hang the program at start, a link to /dev/zero would eat its memory.
    void onlyRegularFilesOfSensibleSizeAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo"
                              << "это не обычный файл";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "это не обычный файл";
        QTest::newRow("a folder") << "folder"
                                  << "это не обычный файл";
        QTest::newRow("larger than 1 MiB") << "large"
                                           << "файл больше 1048576 байт";
    }
    void onlyRegularFilesOfSensibleSizeAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        // The kinds are all made under the usual name, which init has freed. The large file starts
        // with a valid port=3 and is 14 bytes over the limit, so a port of 1 further down shows
        // that nothing of it was used, not even the part within the limit.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("tolv_conf.ini")));
        else
            writeFile(path, "[conn]\nport=3\n" + QByteArray(SettingsFile::MaxBytes, ';'));

        // The constructor does not throw for an unreadable file: it falls back to the defaults and
        // keeps the reason in problem(), so that the program can start and show it.
        const SettingsFile settings(path);
        QCOMPARE(settings.port(), 1);
        QCOMPARE(settings.legacyOperPassword(), QByteArray("370524"));
        QCOMPARE(settings.problem(),
                 QStringLiteral("Файл настроек %1 не прочитан (%2), настройки по умолчанию").arg(path, reason));
        // Nor is it written over.
        QVERIFY(!failureText([&] { SettingsFile(path).writePort(4); }).isEmpty());
        // Only the "folder" row needs this, since init cannot remove a folder and the next row
        // would find the name taken. For the other kinds rmdir fails and changes nothing.
        QDir(FDir.path()).rmdir(QStringLiteral("tolv_conf.ini"));
    }

    void readableFileHasNoProblem()
    {
        // An absent file is no problem to report, just like one that was read in full.
        QCOMPARE(SettingsFile(writeSettings("[conn]\nport=3\n")).problem(), QString());
        QCOMPARE(SettingsFile(FDir.filePath(QStringLiteral("absent.ini"))).problem(), QString());
    }

    void fullDiskLeavesTheOldFile()
    {
        // The test needs a file system small enough to fill; where none can be set up it is
        // skipped with the reason, not failed.
        SmallFileSystem disk;
        if (!disk.valid())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath(QStringLiteral("tolv_conf.ini"));
        // Written before the disk is filled, because afterwards there would be no room for it.
        const QByteArray old("; notes\n[conn]\nport=2\n");
        writeFile(path, old);
        disk.fill();

        QCOMPARE(failureText([&] { SettingsFile(path).writePort(12); }),
                 QStringLiteral("Не удалось записать файл настроек %1: %2").arg(path, SystemError::text(ENOSPC)));
        // The old text must survive whole, so a write may not empty the file before the new text
        // is stored.
        QCOMPARE(readFile(path), old);
        // Nothing else may be left on the disk, such as a half-written temporary file.
        QCOMPARE(disk.entries(), (QStringList {QStringLiteral("filler"), QStringLiteral("tolv_conf.ini")}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
