#pragma once
// The station checks under the editor, shown while they find something: errors and warnings
// one line each; a click on one shows its field in the editor. "Проверить" checks what the
// editor holds now.

#include "config/StationChecks.h"

#include <QDockWidget>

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

    // Shows the finding's page, row and field in the editor, with the focus there.
    static void showInEditor(ConfigEditor& editor, const StationFinding& finding);

private:
    void checkEditor();

    ConfigEditor& FEditor;
    TTerminalConfig& FConfig;
    TankTables& FTables;
    QList<StationFinding> FFindings;
    QLabel* lblSummary;
    QListWidget* FList;
};
