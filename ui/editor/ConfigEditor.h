#pragma once
// The page "Конфигурация": a tree of topics choosing one of nine pages, the fuel, tank and
// pump grids over three in-memory tables, and the settings pages. It moves the configuration
// between its controls and a record it is given; it never talks to the controller.

#include "ui/editor/SettingsPages.h"

#include <QWidget>

struct ConfigMisfit;
class GridView;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class RowTableModel;
class TankTables;
class TTerminalConfig;

class ConfigEditor : public QWidget {
    Q_OBJECT
public:
    // Pages of pcConfig by index.
    enum Page {
        FuelPage = 0,
        TankPage = 1,
        PumpPage = 2,
        ModemPage = 3,
        WwwPage = 4,
        HostPage = 5,
        UsersPage = 6,
        AzsInfoPage = 7,
        PrinterPage = 8,
    };

    // Both must outlive the editor. Starts empty on "Регистрационная информация" and resets
    // the tables, as ClearConfig does.
    ConfigEditor(TTerminalConfig& config, TankTables& tankTables, QWidget* parent = nullptr);
    ~ConfigEditor() override;

    // Empties the grids and every field, and resets the calibration tables.
    void ClearConfig();
    // Fills the empty editor from the record.
    void ConfigToControls();
    // Rebuilds the record from the editor, a value still being typed into a cell included.
    void ControlsToConfig();
    // The record as the editor's tables and fields hold it, into another record; nothing
    // moves, so it may run while the user edits.
    void recordInto(TTerminalConfig& config) const;
    // Hands a value still being typed into a cell to its table, an edit like any other; the
    // window does so before every action, so that nothing typed is lost or left out.
    void commitPendingEdits();

    QTreeWidget* tree() const { return tvConfig; }
    QStackedWidget* pages() const { return pcConfig; }
    QLabel* captionLabel() const { return lblConfigCaption; }
    GridView* fuelGrid() const { return grFuel; }
    GridView* tankGrid() const { return grTank; }
    GridView* pumpGrid() const { return grPump; }
    RowTableModel* fuelTable() const { return dsFuel; }
    RowTableModel* tankTable() const { return dsTank; }
    RowTableModel* pumpTable() const { return dsPump; }

    // Marks the grid cells of values that did not fit, after ConfigToControls.
    void markMisfits(const QList<ConfigMisfit>& misfits);

    // Shows the page of the first tree node whose text this is; false when there is none.
    bool selectTopic(const QString& text);

signals:
    // The user changed a value: a cell, a field or a choice, also while still typing into a
    // cell. Filling and emptying are not edits.
    void edited();
    // The ellipsis of "Град. табл.": the current tank row's idx and hmax as the grid shows them.
    void calibrationRequested(int tankIndex, int hmax);

public slots:
    // Shows the node's page and its caption; no node means the first one.
    void tvConfigChange(QTreeWidgetItem* node);
    // Rebuilds the fuel list of the tank grid from the active fuels.
    void tsTankShow();
    // Rebuilds the tank lists of the nozzle columns from the active tanks.
    void tsConfigPumpShow();

private:
    void buildTree();
    QWidget* buildCaptionStrip();
    void buildPages();
    void requestCalibration(int row);
    void reportEdits();

    TTerminalConfig& FConfig;
    TankTables& FTankTables;
    SettingsPages FSettings;

    QTreeWidget* tvConfig;
    QLabel* lblConfigCaption;
    QStackedWidget* pcConfig;
    RowTableModel* dsFuel;
    RowTableModel* dsTank;
    RowTableModel* dsPump;
    GridView* grFuel;
    GridView* grTank;
    GridView* grPump;
};
