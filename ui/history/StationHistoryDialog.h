#pragma once
// "История станций": the stations of the archive (with a search by name), a station's
// versions (date, author, first line), the differences between two versions or between a
// version and the editor, and a version put into the editor or written to the controller.
// Before the list is shown the team's versions are pulled in the background; the list fills
// again when they have come.

#include "archive/StationArchive.h"

#include <QDialog>
#include <QMetaType>

#include <functional>

class BackgroundSync;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class StationHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // What the editor holds now, for the comparison with a version.
    using EditorContent = std::function<StationData()>;

    // sync may be null (no background pull).
    StationHistoryDialog(StationArchive archive, BackgroundSync* sync, EditorContent editor, QWidget* parent = nullptr);

    // The version the buttons act on: the one selected; they are off unless there is one.
    StationData chosenVersion() const;
    // "АЗС_12@1a2b3c4d"
    QString chosenName() const;

signals:
    // "Открыть в редакторе" and "Записать в контроллер": the window does the rest, as it does
    // for a file (the write with its question and its verification).
    void openRequested(const StationData& station, const QString& name);
    void writeRequested(const StationData& station, const QString& name);

private:
    void fillStations();
    void filterStations();
    void fillVersions();
    void showDifferences();
    void compareWithEditor();
    QString folder() const;
    QStringList chosenIds() const;
    void act(void (StationHistoryDialog::*request)(const StationData&, const QString&));
    void showFailure(const QString& text);

    StationArchive FArchive;
    EditorContent FEditor;
    QLineEdit* edSearch;
    QListWidget* lvStations;
    QTreeWidget* tvVersions;
    QPlainTextEdit* mmDifferences;
    QLabel* lbStatus;
    QPushButton* btnCompareEditor;
    QPushButton* btnOpen;
    QPushButton* btnWrite;
};

Q_DECLARE_METATYPE(StationData)
