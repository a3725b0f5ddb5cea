/*
 * Browses the archive through a chain of widget signals: the current station fills the version
 * list, and the selected versions decide the text and which buttons are enabled. Stations and
 * versions keep their keys in Qt::UserRole, and folder and chosenIds read them back, so the
 * widgets themselves hold the selection state. Opening and writing load the chosen version and
 * emit it in a signal. A Failure caught along the way ends up as text in lbStatus.
 */
#include "ui/history/StationHistoryDialog.h"

#include "archive/BackgroundSync.h"
#include "config/ConfigDiff.h"
#include "ui/screen/ScreenFit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order matches the header labels and the texts given to each QTreeWidgetItem, so a new column
// must go into all three.
enum VersionColumn { IdColumn, DateColumn, AuthorColumn, TitleColumn };

QString versionName(const QString& folder, const QString& id)
{
    return QStringLiteral("%1@%2").arg(folder, id.left(StationVersion::ShortId));
}

} // namespace

StationHistoryDialog::StationHistoryDialog(StationArchive archive, BackgroundSync* sync, EditorContent editor,
                                           QWidget* parent)
    : QDialog(parent)
    , FArchive(std::move(archive))
    , FEditor(std::move(editor))
{
    setObjectName(QStringLiteral("fmStationHistory"));
    setWindowTitle(QStringLiteral("История станций"));
    ScreenFit::resizeWithin(this, QSize(900, 600));

    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("Поиск по названию"));
    edSearch->setClearButtonEnabled(true);
    lvStations = new QListWidget(this);
    lvStations->setObjectName(QStringLiteral("lvStations"));
    tvVersions = new QTreeWidget(this);
    tvVersions->setObjectName(QStringLiteral("tvVersions"));
    tvVersions->setHeaderLabels(
        {QStringLiteral("Версия"), QStringLiteral("Дата"), QStringLiteral("Автор"), QStringLiteral("Описание")});
    tvVersions->setRootIsDecorated(false);
    tvVersions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvVersions->header()->setStretchLastSection(true);
    mmDifferences = new QPlainTextEdit(this);
    mmDifferences->setObjectName(QStringLiteral("mmDifferences"));
    mmDifferences->setReadOnly(true);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(edSearch);
    leftLayout->addWidget(lvStations);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(tvVersions);
    right->addWidget(mmDifferences);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    btnCompareEditor = buttons->addButton(QStringLiteral("Сравнить с редактором"), QDialogButtonBox::ActionRole);
    btnCompareEditor->setObjectName(QStringLiteral("btnCompareEditor"));
    btnOpen = buttons->addButton(QStringLiteral("Открыть в редакторе"), QDialogButtonBox::ActionRole);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnWrite = buttons->addButton(QStringLiteral("Записать в контроллер"), QDialogButtonBox::ActionRole);
    btnWrite->setObjectName(QStringLiteral("btnWrite"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(lbStatus);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edSearch, &QLineEdit::textChanged, this, &StationHistoryDialog::filterStations);
    connect(lvStations, &QListWidget::currentItemChanged, this, &StationHistoryDialog::fillVersions);
    connect(tvVersions, &QTreeWidget::itemSelectionChanged, this, &StationHistoryDialog::showDifferences);
    connect(btnCompareEditor, &QPushButton::clicked, this, &StationHistoryDialog::compareWithEditor);
    connect(btnOpen, &QPushButton::clicked, this, [this] { act(&StationHistoryDialog::openRequested); });
    connect(btnWrite, &QPushButton::clicked, this, [this] { act(&StationHistoryDialog::writeRequested); });

    // Called after the connections are made, because making a station current is what triggers
    // fillVersions and, through the version selection, showDifferences.
    fillStations();
    if (sync) {
        lbStatus->setText(QStringLiteral("Получение версий из общего архива…"));
        // Connected before pull is called, so the signal is not missed however soon it comes.
        connect(sync, &BackgroundSync::pulled, this, [this, sync] {
            // The label is set before the refill, so a failure to list the archive replaces the
            // pull's result.
            lbStatus->setText(sync->failure().isEmpty() ? sync->status() : sync->failure());
            fillStations();
        });
        sync->pull();
    }
    edSearch->setFocus();
}

void StationHistoryDialog::fillStations()
{
    // Read before clear, which leaves no current item for folder to look at; it lets the refill
    // after a pull return to the same station.
    const QString current = folder();
    lvStations->clear();
    try {
        for (const ArchivedStation& station : FArchive.stations()) {
            auto* item = new QListWidgetItem(
                QStringLiteral("%1  (%2)")
                    .arg(station.name.isEmpty() ? QStringLiteral("без названия") : station.name, station.folder),
                lvStations);
            // Must be stored before setCurrentItem below, since that runs fillVersions, which asks
            // folder for this value.
            item->setData(Qt::UserRole, station.folder);
            item->setToolTip(
                QStringLiteral("%1\n%2\nВерсий: %3").arg(station.organization, station.address).arg(station.versions));
            if (station.folder == current)
                lvStations->setCurrentItem(item);
        }
    } catch (const Failure& failure) {
        showFailure(failure.message());
    }
    // On the first fill, or when the former station is no longer listed, the first row becomes
    // current; an empty list leaves none.
    if (!lvStations->currentItem() && lvStations->count() > 0)
        lvStations->setCurrentRow(0);
    // The new items start out visible, so the search text has to be applied to them again.
    filterStations();
}

void StationHistoryDialog::filterStations()
{
    const QString text = edSearch->text().trimmed();
    for (int i = 0; i < lvStations->count(); ++i) {
        QListWidgetItem* item = lvStations->item(i);
        // The text searched is the whole caption, so "12" also finds "без названия  (АЗС_12)" by
        // its folder. An empty search is contained in every caption and hides nothing. Hiding does
        // not change the current item.
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

QString StationHistoryDialog::folder() const
{
    const QListWidgetItem* item = lvStations->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Runs on every change of the current station, also to none, when it stops after emptying both
// panes.
void StationHistoryDialog::fillVersions()
{
    tvVersions->clear();
    mmDifferences->clear();
    if (folder().isEmpty())
        return;
    try {
        for (const StationVersion& version : FArchive.history(folder())) {
            auto* item = new QTreeWidgetItem(
                tvVersions, {version.shortId(), version.when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                             version.author, version.title});
            // The first column shows only the short id; the full one kept here is what chosenIds
            // returns for loading.
            item->setData(IdColumn, Qt::UserRole, version.id);
            // showDifferences later reads the body back from this tooltip, so it is more than a
            // hint.
            item->setToolTip(TitleColumn, version.body);
        }
    } catch (const Failure& failure) {
        showFailure(failure.message());
    }
    for (int column : {IdColumn, DateColumn, AuthorColumn})
        tvVersions->resizeColumnToContents(column);
    if (tvVersions->topLevelItemCount() > 0)
        tvVersions->setCurrentItem(tvVersions->topLevelItem(0));
}

// Newest first, as listed.
QStringList StationHistoryDialog::chosenIds() const
{
    QStringList ids;
    // The rows are walked from the top instead of taking selectedItems, whose order need not be
    // that of the list; showDifferences relies on it to tell newer from older.
    for (int i = 0; i < tvVersions->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tvVersions->topLevelItem(i);
        if (item->isSelected())
            ids.append(item->data(IdColumn, Qt::UserRole).toString());
    }
    return ids;
}

void StationHistoryDialog::showDifferences()
{
    const QStringList ids = chosenIds();
    // Two versions are chosen to be compared; opening or writing one of them would be a guess.
    btnOpen->setEnabled(ids.size() == 1);
    btnWrite->setEnabled(ids.size() == 1);
    // An empty FEditor converts to false, so without an editor callback the comparison stays off.
    btnCompareEditor->setEnabled(ids.size() == 1 && FEditor);
    if (ids.size() == 1) {
        // The differences recorded with the version, in the words of its day.
        const QList<QTreeWidgetItem*> selected = tvVersions->selectedItems();
        mmDifferences->setPlainText(selected.first()->text(TitleColumn) + QStringLiteral("\n\n")
                                    + selected.first()->toolTip(TitleColumn));
        return;
    }
    if (ids.size() != 2) {
        mmDifferences->setPlainText(ids.isEmpty() ? QString() : QStringLiteral("Выберите одну или две версии"));
        return;
    }
    try {
        // With rows 0 and 3 selected, ids[0] is row 0, the newer, and ids[1] is row 3, whichever
        // was clicked first. compare takes the older one first, and the two labels follow the same
        // order.
        const StationData newer = FArchive.content(folder(), ids[0]);
        const StationData older = FArchive.content(folder(), ids[1]);
        mmDifferences->setPlainText(
            ConfigDiff::compare(older.config, older.tables, newer.config, newer.tables,
                                {QStringLiteral("версии %1").arg(versionName(folder(), ids[1])),
                                 QStringLiteral("версии %1").arg(versionName(folder(), ids[0]))})
                .text()
                .join(QLatin1Char('\n')));
    } catch (const Failure& failure) {
        showFailure(failure.message());
    }
}

// The archived version takes the older side and the editor the newer. Both are fetched inside the
// try, so a Failure from either leaves the text pane unchanged.
void StationHistoryDialog::compareWithEditor()
{
    try {
        const StationData version = chosenVersion();
        const StationData editor = FEditor();
        mmDifferences->setPlainText(
            ConfigDiff::compare(version.config, version.tables, editor.config, editor.tables,
                                {QStringLiteral("версии %1").arg(chosenName()), QStringLiteral("редакторе")})
                .text()
                .join(QLatin1Char('\n')));
    } catch (const Failure& failure) {
        showFailure(failure.message());
    }
}

StationData StationHistoryDialog::chosenVersion() const
{
    return FArchive.content(folder(), chosenIds().value(0));
}

QString StationHistoryDialog::chosenName() const
{
    return versionName(folder(), chosenIds().value(0));
}

// Shared by both buttons; a Qt signal is an ordinary member function, so it can be passed as a
// pointer and called through it.
void StationHistoryDialog::act(void (StationHistoryDialog::*request)(const StationData&, const QString&))
{
    try {
        // Loaded before the emit, so when the archive cannot deliver the version no signal goes
        // out.
        const StationData station = chosenVersion();
        emit(this->*request)(station, chosenName());
    } catch (const Failure& failure) {
        showFailure(failure.message());
    }
}

void StationHistoryDialog::showFailure(const QString& text)
{
    lbStatus->setText(text);
}
