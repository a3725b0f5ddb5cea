#pragma once
// The station checks under the editor: errors and warnings one line each; a click on one shows
// its field in the editor. What the editor holds is checked again after each edit, so that a
// mistake shows at once; the panel shows while there are findings, or from "Проверить" (F7)
// until the user closes it, then with "Нет замечаний" when there is nothing.

#include "config/StationChecks.h"

#include <QDockWidget>

class QAction;
class QLabel;
class QListWidget;
class ConfigEditor;
class TankTables;
class TTerminalConfig;

class StationChecksPanel : public QDockWidget {
    Q_OBJECT
public:
    // All three must outlive the panel.
    StationChecksPanel(ConfigEditor& editor, TTerminalConfig& config, TankTables& tables, QWidget* parent = nullptr);

    // Checks the record and the tables as they stand, after a read or a load.
    void refresh();
    void setFindings(const QList<StationFinding>& findings);
    const QList<StationFinding>& findings() const { return FFindings; }
    QListWidget* list() const { return FList; }
    // "Проверить": checks what the editor holds now and shows the panel, findings or none.
    QAction* checkAction() const { return FCheckAction; }

    // Shows the finding's page, row and field in the editor, with the focus there.
    static void showInEditor(ConfigEditor& editor, const StationFinding& finding);

private:
    void checkEditor();
    void showChecks();

    ConfigEditor& FEditor;
    TTerminalConfig& FConfig;
    TankTables& FTables;
    QList<StationFinding> FFindings;
    QLabel* lblSummary;
    QListWidget* FList;
    QAction* FCheckAction;
    // Shown by the user's asking: stays until he closes it, findings or none.
    bool FAskedFor = false;
};
