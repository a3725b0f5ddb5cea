// Two engineers' archives (two homes) sharing one bare repository on local disk as their
// remote, as a team shares one on a server.

#include "archive/ArchiveSync.h"
#include "archive/BackgroundSync.h"
#include "archive/StationArchive.h"
#include "tests/support/DemoStation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <git2.h>

namespace {

const ArchiveAuthor kAnna {QStringLiteral("Анна"), QStringLiteral("anna@example.org")};
const ArchiveAuthor kBoris {QStringLiteral("Борис"), QStringLiteral("boris@example.org")};
const QString kStation = QStringLiteral("АЗС_12");
const QDateTime kMorning(QDate(2026, 12, 1), QTime(9, 0));

QString syncFailure(const StationArchive& archive, const QString& remote)
{
    try {
        ArchiveSync::sync(archive, remote);
    } catch (const ArchiveFailure& failure) {
        return failure.message();
    }
    return {};
}

} // namespace

class TestArchiveSync : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FRemote;
    int FCase = 0;

    // A bare repository made as a team would, with git init --bare.
    QString newRemote()
    {
        const QString path = FDir.filePath(QStringLiteral("remote-%1.git").arg(++FCase));
        git_libgit2_init();
        git_repository* repo = nullptr;
        if (git_repository_init(&repo, path.toUtf8().constData(), 1) < 0)
            qFatal("cannot create the remote");
        git_repository_free(repo);
        git_libgit2_shutdown();
        return path;
    }

    StationArchive home(const QString& who, const ArchiveAuthor& author) const
    {
        return StationArchive(FDir.filePath(QStringLiteral("home-%1-%2").arg(FCase).arg(who)), author);
    }

private slots:
    void init() { FRemote = newRemote(); }

    void versionOfOneIsInTheOthersHistory()
    {
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        const StationArchive boris = home(QStringLiteral("b"), kBoris);
        DemoStation demo;
        demo.config.tanks[0].hmax = 2400;
        const auto recorded = anna.record(demo.config, demo.tables, QStringLiteral("Запись в контроллер: 1 изменение"),
                                          {QStringLiteral("Резервуары, Р#1, Hmax: 2350 → 2400")});
        QCOMPARE(ArchiveSync::unsentVersions(anna, QString()), 0); // no remote: nothing waits
        QCOMPARE(ArchiveSync::unsentVersions(anna, FRemote), 1);
        ArchiveSync::sync(anna, FRemote);
        QCOMPARE(ArchiveSync::unsentVersions(anna, FRemote), 0);

        QVERIFY(boris.stations().isEmpty());
        ArchiveSync::pull(boris, FRemote);
        const QList<StationVersion> history = boris.history(kStation);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().id, recorded.id);
        QCOMPARE(history.first().author, kAnna.name);
        QCOMPARE(history.first().body, QStringLiteral("Резервуары, Р#1, Hmax: 2350 → 2400"));
        QCOMPARE(int(boris.content(kStation, {}).config.tanks[0].hmax), 2400);
    }

    void bothKeepTheirVersionsAndTheNewerIsCurrent_data()
    {
        QTest::addColumn<bool>("newerSyncsFirst");
        QTest::newRow("older pushes first") << false;
        QTest::newRow("newer pushes first") << true;
    }

    void bothKeepTheirVersionsAndTheNewerIsCurrent()
    {
        QFETCH(bool, newerSyncsFirst);
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        const StationArchive boris = home(QStringLiteral("b"), kBoris);
        DemoStation demo;
        anna.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {}, kMorning);
        ArchiveSync::sync(anna, FRemote);
        ArchiveSync::sync(boris, FRemote);

        // Both change the same station, and a second one each, before either syncs.
        DemoStation annas;
        annas.config.tanks[0].hmin = 100;
        annas.tables[0].Volumes[5] = 555;
        anna.record(annas.config, annas.tables, QStringLiteral("Запись Анны"), {}, kMorning.addSecs(3600));
        DemoStation boriss;
        boriss.config.tanks[1].hmin = 200;
        boris.record(boriss.config, boriss.tables, QStringLiteral("Запись Бориса"), {}, kMorning.addSecs(7200));
        DemoStation other;
        TTerminalConfig::SetShortString("Other", other.config.azsinfo.name);
        (newerSyncsFirst ? anna : boris)
            .record(other.config, other.tables, QStringLiteral("Другая станция"), {}, kMorning);

        const StationArchive& first = newerSyncsFirst ? boris : anna;
        const StationArchive& second = newerSyncsFirst ? anna : boris;
        ArchiveSync::sync(first, FRemote);
        ArchiveSync::sync(second, FRemote);
        ArchiveSync::sync(first, FRemote);

        for (const StationArchive* archive : {&anna, &boris}) {
            const QList<StationVersion> history = archive->history(kStation);
            QStringList titles;
            for (const StationVersion& version : history)
                titles.append(version.title);
            QCOMPARE(titles, QStringList({QStringLiteral("Запись Бориса"), QStringLiteral("Запись Анны"),
                                          QStringLiteral("Считано из контроллера")}));
            // Boris's version is the newer: his files, all of them, are the station's now.
            const StationData current = archive->content(kStation, {});
            QCOMPARE(int(current.config.tanks[1].hmin), 200);
            QCOMPARE(int(current.config.tanks[0].hmin), int(demo.config.tanks[0].hmin));
            QCOMPARE(current.tables[0].Volumes[5], demo.tables[0].Volumes[5]);
            QCOMPARE(int(archive->content(kStation, history[1].id).config.tanks[0].hmin), 100);
            QCOMPARE(archive->history(QStringLiteral("Other")).size(), 1);
            QCOMPARE(ArchiveSync::unsentVersions(*archive, FRemote), 0);
        }
    }

    void unreachableRemoteKeepsVersionsForTheNextSync()
    {
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        DemoStation demo;
        anna.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        ArchiveSync::sync(anna, FRemote);

        const QString away = FRemote + QStringLiteral(".away");
        QVERIFY(QDir().rename(FRemote, away));
        demo.config.tanks[0].hmin = 5;
        const auto recorded =
            anna.record(demo.config, demo.tables, QStringLiteral("Запись в контроллер: 1 изменение"), {});
        QVERIFY(recorded.added);
        const QString message = syncFailure(anna, FRemote);
        QVERIFY2(message.startsWith(QStringLiteral("Архив станций, удалённый архив ")), qPrintable(message));
        QCOMPARE(ArchiveSync::unsentVersions(anna, FRemote), 1);

        QVERIFY(QDir().rename(away, FRemote));
        QCOMPARE(syncFailure(anna, FRemote), QString());
        QCOMPARE(ArchiveSync::unsentVersions(anna, FRemote), 0);
        const StationArchive boris = home(QStringLiteral("b"), kBoris);
        ArchiveSync::pull(boris, FRemote);
        QCOMPARE(boris.history(kStation).first().id, recorded.id);
    }

    void backgroundSyncRetriesUntilTheRemoteIsBack()
    {
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        DemoStation demo;
        anna.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        const QString away = FRemote + QStringLiteral(".away");
        QVERIFY(QDir().rename(FRemote, away));

        BackgroundSync sync(anna, FRemote);
        QSignalSpy statuses(&sync, &BackgroundSync::statusChanged);
        sync.send();
        QTRY_COMPARE(statuses.size(), 1);
        QCOMPARE(sync.status(), QStringLiteral("Архив: 1 версия не отправлена"));
        QVERIFY(sync.failure().contains(FRemote));

        QVERIFY(QDir().rename(away, FRemote));
        sync.setRetryMs(10);
        sync.send(); // the retry timer was set long before; this one goes at once
        QTRY_COMPARE(statuses.size(), 2);
        QCOMPARE(sync.status(), QString());
        QCOMPARE(sync.failure(), QString());

        const StationArchive boris = home(QStringLiteral("b"), kBoris);
        BackgroundSync pulling(boris, FRemote);
        QSignalSpy pulled(&pulling, &BackgroundSync::pulled);
        pulling.pull();
        QTRY_COMPARE(pulled.size(), 1);
        QCOMPARE(boris.history(kStation).size(), 1);
    }

    void syncsAtOnceOnlyMoveTheRemoteForward()
    {
        // The remote keeps a log of every move of its branch, as a server would.
        {
            git_libgit2_init();
            git_repository* repo = nullptr;
            git_config* config = nullptr;
            QVERIFY(git_repository_open(&repo, FRemote.toUtf8().constData()) == 0);
            QVERIFY(git_repository_config(&config, repo) == 0);
            QVERIFY(git_config_set_bool(config, "core.logAllRefUpdates", 1) == 0);
            git_config_free(config);
            git_repository_free(repo);
            git_libgit2_shutdown();
        }
        const StationArchive homes[] = {home(QStringLiteral("a"), kAnna), home(QStringLiteral("b"), kBoris)};
        QSet<QString> recorded;
        for (int round = 0; round < 6; ++round) {
            for (int who = 0; who < 2; ++who) {
                DemoStation demo;
                TTerminalConfig::SetShortString(QByteArray("Station ") + QByteArray::number(who),
                                                demo.config.azsinfo.name);
                demo.config.tanks[0].hmin = qint16(round + 1);
                recorded.insert(homes[who]
                                    .record(demo.config, demo.tables, QStringLiteral("Запись в контроллер"), {},
                                            kMorning.addSecs(60 * round + who))
                                    .id);
            }
            QFuture<QString> anna = QtConcurrent::run([&] { return syncFailure(homes[0], FRemote); });
            QFuture<QString> boris = QtConcurrent::run([&] { return syncFailure(homes[1], FRemote); });
            QCOMPARE(anna.result(), QString());
            QCOMPARE(boris.result(), QString());
        }
        ArchiveSync::sync(homes[0], FRemote);

        git_libgit2_init();
        git_repository* repo = nullptr;
        QVERIFY(git_repository_open(&repo, FRemote.toUtf8().constData()) == 0);
        git_reflog* log = nullptr;
        QVERIFY(git_reflog_read(&log, repo, "refs/heads/main") == 0);
        QVERIFY(git_reflog_entrycount(log) > 0);
        for (size_t i = 0; i < git_reflog_entrycount(log); ++i) {
            const git_reflog_entry* entry = git_reflog_entry_byindex(log, i);
            const git_oid* before = git_reflog_entry_id_old(entry);
            const git_oid* after = git_reflog_entry_id_new(entry);
            QVERIFY2(git_oid_is_zero(before) || git_oid_equal(before, after)
                         || git_graph_descendant_of(repo, after, before) == 1,
                     "the remote's branch was moved to a commit that drops versions");
        }
        git_oid tip;
        QVERIFY(git_reference_name_to_id(&tip, repo, "refs/heads/main") == 0);
        for (const QString& id : recorded) {
            git_oid version;
            QVERIFY(git_oid_fromstr(&version, id.toLatin1().constData()) == 0);
            QVERIFY2(git_oid_equal(&tip, &version) || git_graph_descendant_of(repo, &tip, &version) == 1,
                     qPrintable(QStringLiteral("version %1 lost").arg(id)));
        }
        git_reflog_free(log);
        git_repository_free(repo);
        git_libgit2_shutdown();
    }

    void silentRemoteFailsWithinItsTimeouts_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("git") << QStringLiteral("git");
        QTest::newRow("http") << QStringLiteral("http");
        QTest::newRow("ssh") << QStringLiteral("ssh");
    }

    void silentRemoteFailsWithinItsTimeouts()
    {
        QFETCH(QString, scheme);
        // Takes every connection and never says a word.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        DemoStation demo;
        anna.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        const QString url = QStringLiteral("%1://127.0.0.1:%2/archive.git").arg(scheme).arg(server.serverPort());
        const NetworkTimeouts shortened {1000, 1500};
        QElapsedTimer clock;
        clock.start();
        QFuture<QString> message = QtConcurrent::run([&] {
            try {
                ArchiveSync::sync(anna, url, shortened);
            } catch (const ArchiveFailure& failure) {
                return failure.message();
            }
            return QString();
        });
        QTRY_VERIFY_WITH_TIMEOUT(message.isFinished(), 10000);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(message.result().contains(url) && message.result().contains(QStringLiteral("нет ответа")),
                 qPrintable(message.result()));
        QCOMPARE(ArchiveSync::unsentVersions(anna, url), 1);
    }

    void passwordOfTheRemoteNeverShows()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        DemoStation demo;
        anna.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        const QString url = QStringLiteral("http://engineer:s3cret-word@127.0.0.1:%1/archive.git").arg(port);
        const QString message = syncFailure(anna, url);
        QVERIFY2(message.contains(QStringLiteral("http://engineer:***@127.0.0.1:%1/archive.git").arg(port))
                     && !message.contains(QStringLiteral("s3cret")),
                 qPrintable(message));
    }

    void remoteAskingForAPasswordFailsWithoutAPrompt()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"archive\"\r\n"
                              "Content-Length: 0\r\n\r\n");
                socket->flush();
            });
        });
        const StationArchive anna = home(QStringLiteral("a"), kAnna);
        DemoStation demo;
        anna.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        const QString url = QStringLiteral("http://127.0.0.1:%1/archive.git").arg(server.serverPort());
        QFuture<QString> message = QtConcurrent::run([&] { return syncFailure(anna, url); });
        QTRY_VERIFY_WITH_TIMEOUT(message.isFinished(), 10000);
        QVERIFY2(message.result().contains(QStringLiteral("требует пароль")), qPrintable(message.result()));
        QCOMPARE(ArchiveSync::unsentVersions(anna, FRemote), 1);
    }
};

QTEST_GUILESS_MAIN(TestArchiveSync)
#include "test_archive_sync.moc"
