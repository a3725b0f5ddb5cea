// "История станций" driven as a user does: search, a station, one or two versions, the editor.
#include "archive/ArchiveSync.h"
#include "archive/BackgroundSync.h"
#include "base/WindowsText.h"
#include "tests/support/DemoStation.h"
#include "tests/support/UserInput.h"
#include "ui/history/StationHistoryDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Both archives that record versions here use this author, so its name is what the version list
// must show in column 2.
const ArchiveAuthor kAnna {QStringLiteral("Анна"), QStringLiteral("anna@example.org")};
// A fixed time keeps the order of versions independent of the clock: the second version of the
// first station is stamped 60 seconds later, which makes it the newest.
const QDateTime kMorning(QDate(2026, 12, 1), QTime(9, 0));

// Searching hides rows without removing them, so count() still includes the hidden ones and each
// row has to be asked. The names are the folders kept under Qt::UserRole, not the text on show.
QStringList visibleStations(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            names.append(list->item(i)->data(Qt::UserRole).toString());
    return names;
}

} // namespace

// The slots run on one object and share FDir and FEditor. Each builds its own archive and dialog,
// so a slot that changes FEditor has to put it back.
class TestStationHistoryDialog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    // Raised before use, giving archive-1, archive-2 and so on, so that one slot never finds
    // versions recorded by another.
    int FCase = 0;
    // Plays the editor's part for the dialog: the callback passed in open() builds StationData
    // from it at each call, so a change made after the dialog opens is still seen.
    DemoStation FEditor;

    // АЗС №12: read, then Hmax of tank 1 written as 2600; Лесная: read once.
    StationArchive filledArchive()
    {
        const StationArchive archive(FDir.filePath(QStringLiteral("archive-%1").arg(++FCase)), kAnna);
        DemoStation demo;
        archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {}, kMorning);
        demo.config.tanks[0].hmax = 2600;
        // The difference line is passed in ready-made, not worked out here, so it has to agree
        // with the change of hmax above.
        archive.record(demo.config, demo.tables, QStringLiteral("Запись в контроллер: 1 изменение"),
                       {QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2600")}, kMorning.addSecs(60));
        // A fresh station, so that the 2600 set above does not carry over. Its new name alone
        // makes the archive file it as a second station.
        DemoStation other;
        TTerminalConfig::SetShortString(toWindows1251(QStringLiteral("Лесная")), other.config.azsinfo.name);
        archive.record(other.config, other.tables, QStringLiteral("Считано из контроллера"), {}, kMorning);
        return archive;
    }

    // Without a sync the dialog shows just what the archive already holds. The window must be
    // active before returning, because typed keys go to the focused widget. A failure ends in
    // qFatal, since QVERIFY's bare return does not fit a function that returns a pointer.
    std::unique_ptr<StationHistoryDialog> open(const StationArchive& archive, BackgroundSync* sync = nullptr)
    {
        auto dialog = std::make_unique<StationHistoryDialog>(archive, sync, [this] {
            return StationData {FEditor.config, FEditor.tables};
        });
        dialog->show();
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qFatal("the dialog did not show");
        return dialog;
    }

    template <typename T>
    static T* child(QWidget* dialog, const char* name)
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }

    static void chooseStation(QWidget* dialog, const QString& folder)
    {
        auto* list = child<QListWidget>(dialog, "lvStations");
        for (int i = 0; i < list->count(); ++i) {
            // A folder that is not in the list clicks nothing and reports nothing; the checks
            // after the call have to notice. The row must not be hidden by a search.
            if (list->item(i)->data(Qt::UserRole).toString() == folder)
                UserInput::click(list->viewport(), list->visualItemRect(list->item(i)).center());
        }
    }

    static void clickVersion(QWidget* dialog, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto* tree = child<QTreeWidget>(dialog, "tvVersions");
        QWidget* viewport = tree->viewport();
        const QPoint at = tree->visualItemRect(tree->topLevelItem(row)).center();
        // The event goes to the window rather than the viewport, so the point is mapped to window
        // coordinates.
        QTest::mouseClick(UserInput::windowOf(viewport), Qt::LeftButton, modifiers,
                          viewport->mapTo(viewport->window(), at));
    }

private slots:
    void searchThenAStationsVersions()
    {
        const auto dialog = open(filledArchive());
        auto* list = child<QListWidget>(dialog.get(), "lvStations");
        QCOMPARE(visibleStations(list), QStringList({QStringLiteral("АЗС_12"), QStringLiteral("Лесная")}));
        // Nothing is clicked first: the search box must have the focus when the dialog opens.
        // Lower-case input finding a capitalised name also shows that case is ignored.
        UserInput::type(QStringLiteral("лес"));
        QCOMPARE(visibleStations(list), QStringList({QStringLiteral("Лесная")}));
        // Brings the other station's row back, which the next step has to click.
        child<QLineEdit>(dialog.get(), "edSearch")->clear();

        chooseStation(dialog.get(), QStringLiteral("АЗС_12"));
        auto* versions = child<QTreeWidget>(dialog.get(), "tvVersions");
        QCOMPARE(versions->topLevelItemCount(), 2);
        QCOMPARE(versions->topLevelItem(0)->text(2), kAnna.name);
        QCOMPARE(versions->topLevelItem(0)->text(3), QStringLiteral("Запись в контроллер: 1 изменение"));
        QCOMPARE(versions->topLevelItem(1)->text(3), QStringLiteral("Считано из контроллера"));
        // The newest is chosen, with the differences recorded with it.
        QVERIFY(child<QPlainTextEdit>(dialog.get(), "mmDifferences")
                    ->toPlainText()
                    .contains(QStringLiteral("Hmax: 2500 → 2600")));
    }

    void differencesOfTwoVersionsAndOfTheEditor()
    {
        const auto dialog = open(filledArchive());
        chooseStation(dialog.get(), QStringLiteral("АЗС_12"));
        // Row 1 is the older version (2500) and row 0 the newest (2600); the Ctrl click adds to
        // the selection, and the differences must read from old to new.
        clickVersion(dialog.get(), 1);
        clickVersion(dialog.get(), 0, Qt::ControlModifier);
        auto* differences = child<QPlainTextEdit>(dialog.get(), "mmDifferences");
        QVERIFY2(differences->toPlainText().startsWith(QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2600")),
                 qPrintable(differences->toPlainText()));
        auto* compare = child<QPushButton>(dialog.get(), "btnCompareEditor");
        QVERIFY(!compare->isEnabled());
        // Which of the two would go to the editor or the controller? Neither, until one is chosen.
        QVERIFY(!child<QPushButton>(dialog.get(), "btnOpen")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog.get(), "btnWrite")->isEnabled());

        // A plain click drops the pair and leaves one version chosen, which enables the buttons
        // again.
        clickVersion(dialog.get(), 0);
        QVERIFY(child<QPushButton>(dialog.get(), "btnOpen")->isEnabled());
        QVERIFY(child<QPushButton>(dialog.get(), "btnWrite")->isEnabled());
        // Changed while the dialog is open, so Hmin appears among the differences only if the
        // editor's data is fetched on the click. The direction is from the chosen version to the
        // editor: 2600 → 2500.
        FEditor.config.tanks[0].hmin = 150;
        UserInput::click(compare);
        QVERIFY2(differences->toPlainText().contains(QStringLiteral("Hmax: 2600 → 2500")),
                 qPrintable(differences->toPlainText()));
        QVERIFY(differences->toPlainText().contains(QStringLiteral("Hmin")));
        FEditor = DemoStation();
    }

    void versionGoesToTheEditorOrTheController()
    {
        const auto dialog = open(filledArchive());
        chooseStation(dialog.get(), QStringLiteral("АЗС_12"));
        clickVersion(dialog.get(), 1);
        QSignalSpy opened(dialog.get(), &StationHistoryDialog::openRequested);
        QSignalSpy written(dialog.get(), &StationHistoryDialog::writeRequested);
        UserInput::click(child<QPushButton>(dialog.get(), "btnOpen"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(int(opened[0][0].value<StationData>().config.tanks[0].hmax), 2500);
        // The second argument starts with the station's folder and "@"; what follows is left
        // unchecked.
        QVERIFY(opened[0][1].toString().startsWith(QStringLiteral("АЗС_12@")));
        clickVersion(dialog.get(), 0);
        UserInput::click(child<QPushButton>(dialog.get(), "btnWrite"));
        QCOMPARE(written.size(), 1);
        QCOMPARE(int(written[0][0].value<StationData>().config.tanks[0].hmax), 2600);
    }

    void teamsVersionsArePulledBeforeTheList()
    {
        const QString remote = FDir.filePath(QStringLiteral("team.git"));
        // The braces matter: with parentheses this would declare a variable called remote instead
        // of creating an archive there.
        StationArchive {remote}; // an empty bare repository
        ArchiveSync::sync(filledArchive(), remote);
        // Starts with no stations, so the two rows expected below can only come from the team's
        // repository.
        const StationArchive mine(FDir.filePath(QStringLiteral("mine")), kAnna);
        BackgroundSync sync(mine, remote);
        // Declared after sync, so the dialog is destroyed first and its pointer to sync never
        // dangles.
        const auto dialog = open(mine, &sync);
        auto* list = child<QListWidget>(dialog.get(), "lvStations");
        // The pull runs in the background; QTRY_COMPARE keeps the event loop going and retries
        // until both stations appear or its time runs out.
        QTRY_COMPARE(list->count(), 2);
    }
};

QTEST_MAIN(TestStationHistoryDialog)
#include "test_station_history_dialog.moc"
