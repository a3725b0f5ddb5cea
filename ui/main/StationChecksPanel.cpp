/*
 * Keeps a list of findings in step with the record or the editor. refresh() checks the record; an
 * edit or "Проверить" goes through checkEditor(), which checks a copy filled from the editor. Both
 * end in setFindings(), which rebuilds the list, the summary and the panel's visibility; FAskedFor
 * decides there whether an empty result hides the panel. Choosing a line leads back into the
 * editor through showInEditor().
 */
#include "ui/main/StationChecksPanel.h"

#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A few lines high at first, so that the editor above keeps its room; the user can drag it taller.
class FindingList : public QListWidget {
public:
    using QListWidget::QListWidget;
    QSize sizeHint() const override { return {QListWidget::sizeHint().width(), 4 * fontMetrics().height()}; }
};

} // namespace

StationChecksPanel::StationChecksPanel(ConfigEditor& editor, TTerminalConfig& config, TankTables& tables,
                                       QWidget* parent)
    : QDockWidget(QStringLiteral("Проверка станции"), parent)
    , FEditor(editor)
    , FConfig(config)
    , FTables(tables)
{
    setObjectName(QStringLiteral("StationChecksPanel"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 4);
    auto* top = new QHBoxLayout;
    lblSummary = new QLabel(body);
    lblSummary->setObjectName(QStringLiteral("lblChecksSummary"));
    auto* check = new QPushButton(QStringLiteral("Проверить"), body);
    check->setObjectName(QStringLiteral("btnCheck"));
    check->setToolTip(QStringLiteral("Проверить то, что сейчас в редакторе"));
    top->addWidget(lblSummary, 1);
    top->addWidget(check);
    layout->addLayout(top);
    FList = new FindingList(body);
    FList->setObjectName(QStringLiteral("lstChecks"));
    FList->setAccessibleName(QStringLiteral("Ошибки и предупреждения проверки станции"));
    layout->addWidget(FList, 1);
    setWidget(body);

    FCheckAction = new QAction(QStringLiteral("Проверить"), this);
    FCheckAction->setObjectName(QStringLiteral("acCheck"));
    FCheckAction->setShortcut(QKeySequence(Qt::Key_F7));
    FCheckAction->setToolTip(QStringLiteral("Проверить то, что сейчас в редакторе (F7)"));
    connect(FCheckAction, &QAction::triggered, this, &StationChecksPanel::showChecks);
    connect(check, &QPushButton::clicked, this, &StationChecksPanel::showChecks);
    // Many edits in a row (a paste, a choice and its Tab) make one check.
    auto* later = new QTimer(this);
    // The interval stays at 0, so the check runs when control is back in the event loop; start()
    // on a waiting timer restarts it and queues no second check.
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, &StationChecksPanel::checkEditor);
    connect(&FEditor, &ConfigEditor::edited, later, qOverload<>(&QTimer::start));
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // Once the panel is hidden the request is over: later checks by edits show it only when
        // they find something.
        if (!visible)
            FAskedFor = false;
    });
    // Activation covers the keyboard, a click the mouse; where one click raises both signals, the
    // second call just selects the same field again.
    connect(FList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showInEditor(FEditor, FFindings.at(FList->row(item))); });
    connect(FList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showInEditor(FEditor, FFindings.at(FList->row(item))); });
    setFindings({});
}

void StationChecksPanel::refresh()
{
    setFindings(StationChecks::check(FConfig, FTables));
}

void StationChecksPanel::checkEditor()
{
    // A copy: the record itself changes only when the user reads, saves or writes.
    TTerminalConfig now;
    FEditor.recordInto(now);
    setFindings(StationChecks::check(now, FTables));
}

void StationChecksPanel::showChecks()
{
    // A value still being typed must reach the editor's data first, or the check would miss it.
    FEditor.commitPendingEdits();
    // Set before the check, since setFindings() reads it to keep the panel open with nothing
    // found.
    FAskedFor = true;
    checkEditor();
    show();
    raise();
}

void StationChecksPanel::setFindings(const QList<StationFinding>& findings)
{
    // The list items are added in this same order, so a list row is also the index into FFindings,
    // which the click handlers rely on.
    FFindings = findings;
    FList->clear();
    int errors = 0;
    for (const StationFinding& finding : findings) {
        auto* item = new QListWidgetItem(
            style()->standardIcon(finding.isError() ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning),
            StationChecks::lines({finding}).constFirst(), FList);
        item->setToolTip(QStringLiteral("Щелчок - показать поле в редакторе"));
        errors += finding.isError() ? 1 : 0;
    }
    // Nothing to list takes no room from the editor, unless the user asked for the checks.
    setVisible(!findings.isEmpty() || FAskedFor);
    const int warnings = int(findings.size()) - errors;
    lblSummary->setText(findings.isEmpty()
                            ? QStringLiteral("Нет замечаний")
                            : QStringLiteral("Ошибок: %1, предупреждений: %2").arg(errors).arg(warnings));
}

void StationChecksPanel::showInEditor(ConfigEditor& editor, const StationFinding& finding)
{
    if (!editor.selectTopic(finding.page))
        return;
    // Only the tank and pump pages lead on to a grid; for another page, selecting it is all that
    // is done.
    GridView* grid = finding.page == ConfigTitles::TankPage   ? editor.tankGrid()
                     : finding.page == ConfigTitles::PumpPage ? editor.pumpGrid()
                                                              : nullptr;
    if (!grid)
        return;
    RowTableModel* rows = finding.page == ConfigTitles::TankPage ? editor.tankTable() : editor.pumpTable();
    for (int row = 0; row < rows->rowCount(); ++row) {
        // Matched by the row's idx value and not by its position, so item 3 is found wherever it
        // stands; without a match the page is shown and the selection stays as it was.
        if (rows->intValue(row, QStringLiteral("idx")) != finding.item)
            continue;
        const int column = rows->columnOfField(finding.key);
        // A negative column falls back to the first one, so the row is still selected.
        grid->setCurrentIndex(rows->index(row, qMax(0, column)));
        grid->setFocus();
        return;
    }
}
