/*
 * Shows a terminal configuration record as a tree of topics beside a stack of pages, and writes
 * the edited values back into a record. Three row tables hold fuels, tanks and pumps and feed one
 * grid each; FSettings makes the remaining pages and fills and stores them. ConfigToControls
 * carries the record to the screen, while ControlsToConfig commits open cell editors and goes back
 * through recordInto. The tables lean on one another: the tank page offers fuels, and the pump
 * page offers tanks labelled with fuel names. Those lists are rebuilt when the page is shown, so
 * pending edits are committed before the page changes.
 */
#include "ui/editor/ConfigEditor.h"

#include "base/LowBits.h"
#include "base/WindowsText.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/GridDelegate.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int TreeWidth = 185;
constexpr int CaptionHeight = 25;
constexpr int CaptionIndent = 10;
// The Windows inactive-caption colour; the desktops Qt runs on have no such system colour.
const QColor InactiveCaption(0xBF, 0xCD, 0xDB);
// The tree items carry their page index under this role; buildTree stores it and tvConfigChange
// reads it back.
constexpr int PageRole = Qt::UserRole;

// Indexed by page number, so the order here must match both the page constants and the order in
// which buildPages fills the stack. A new page has to be entered at the same position in all
// three.
const QString PageCaptions[] = {
    ConfigTitles::FuelPage,  ConfigTitles::TankPage,    ConfigTitles::PumpPage,
    ConfigTitles::ModemPage, ConfigTitles::WwwPage,     ConfigTitles::HostPage,
    ConfigTitles::UsersPage, ConfigTitles::AzsInfoPage, ConfigTitles::PrinterPage,
};

// Calls a function when the watched page is shown: the lists of the tank and pump grids are rebuilt then.
class ShowWatcher : public QObject {
public:
    // The parent owns the watcher, so nobody has to delete it; the callback must stay valid as
    // long as that parent lives.
    ShowWatcher(QObject* parent, std::function<void()> shown)
        : QObject(parent)
        , FShown(std::move(shown))
    {
    }

protected:
    // The callback runs before the page handles its own show event. The event is then passed on,
    // not swallowed, so the page still shows as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            FShown();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FShown;
};

// A settings page in a scroll area, so that a small window does not cut its lower rows. The
// area takes the page's name, since it stands for the page among the editor's pages.
QWidget* scrollable(QWidget* page)
{
    constexpr int Margin = 8;
    // Measured from where the children already lie, so the page must have its controls in place
    // before it comes here. Children filling 400 by 300 from the origin end at (399, 299), which
    // gives a minimum size of 407 by 307.
    const QPoint corner = page->childrenRect().bottomRight();
    page->setMinimumSize(corner.x() + Margin, corner.y() + Margin);
    auto* area = new QScrollArea;
    // The area must copy the name before the next line changes it. Afterwards a lookup by the
    // page's old name finds the area, and the page itself answers to that name with "Rows" added.
    area->setObjectName(page->objectName());
    page->setObjectName(page->objectName() + QStringLiteral("Rows"));
    area->setFrameShape(QFrame::NoFrame);
    // The page grows with the area but not below its minimum size; when the area is smaller than
    // that, scroll bars appear.
    area->setWidgetResizable(true);
    // The area takes ownership of the page here, and the stack takes the area when buildPages adds
    // it.
    area->setWidget(page);
    return area;
}

} // namespace

ConfigEditor::ConfigEditor(TTerminalConfig& config, TankTables& tankTables, QWidget* parent)
    : QWidget(parent)
    , FConfig(config)
    , FTankTables(tankTables)
{
    // The tables come first because buildPages hands them to the grids.
    dsFuel = EditorTables::createFuelTable(this);
    dsTank = EditorTables::createTankTable(this);
    dsPump = EditorTables::createPumpTable(this);

    buildTree();
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(buildCaptionStrip());
    pcConfig = new QStackedWidget(this);
    pcConfig->setObjectName(QStringLiteral("pcConfig"));
    right->addWidget(pcConfig, 1);
    buildPages();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tvConfig);
    layout->addLayout(right, 1);

    // Has to follow buildPages, since it connects the grids and searches the finished pages for
    // their input fields.
    reportEdits();
    ClearConfig();
    tvConfig->expandAll();
    QTreeWidgetItem* first = tvConfig->topLevelItem(0);
    tvConfig->setCurrentItem(first);
    // Called directly as well, so that the page and caption are right even if the tree already had
    // this item as current and sent no signal. The first topic is the station information, which
    // is not the first page of the stack. A second call for the same item does no harm.
    tvConfigChange(first);
}

ConfigEditor::~ConfigEditor() = default;

void ConfigEditor::buildTree()
{
    tvConfig = new QTreeWidget(this);
    tvConfig->setObjectName(QStringLiteral("tvConfig"));
    tvConfig->setAccessibleName(QStringLiteral("Разделы конфигурации"));
    tvConfig->setFixedWidth(TreeWidth);
    tvConfig->setHeaderHidden(true);
    tvConfig->setColumnCount(1);
    tvConfig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvConfig->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree stays fully expanded, so it needs no expand buttons; without them the longest
    // topic fits the width.
    tvConfig->setRootIsDecorated(false);
    tvConfig->setItemsExpandable(false);
    tvConfig->setIndentation(14);
    tvConfig->setTextElideMode(Qt::ElideNone);
    // The chosen topic stays highlighted when the focus moves to the page.
    QPalette palette = tvConfig->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    tvConfig->setPalette(palette);

    // Each entry holds a heading, the page it opens when chosen itself, and its child topics. A
    // heading with children opens the same page as its first child: "Связь" opens WwwPage, as does
    // the first topic under it.
    const struct {
        QString group;
        int page;
        QList<std::pair<QString, int>> children;
    } topics[] = {
        {ConfigTitles::AzsInfoPage, AzsInfoPage, {}},
        {QStringLiteral("Конфигурация АЗС"),
         FuelPage,
         {{ConfigTitles::FuelPage, FuelPage}, {ConfigTitles::TankPage, TankPage}, {ConfigTitles::PumpPage, PumpPage}}},
        {QStringLiteral("Устройства"),
         ModemPage,
         {{ConfigTitles::ModemPage, ModemPage}, {ConfigTitles::PrinterPage, PrinterPage}}},
        {QStringLiteral("Связь"), WwwPage, {{ConfigTitles::WwwPage, WwwPage}, {ConfigTitles::HostPage, HostPage}}},
        {QStringLiteral("Сервис"), UsersPage, {{ConfigTitles::UsersPage, UsersPage}}},
    };
    for (const auto& topic : topics) {
        // Giving the parent to the constructor inserts the item and makes the tree its owner.
        auto* group = new QTreeWidgetItem(tvConfig, {topic.group});
        group->setData(0, PageRole, topic.page);
        for (const auto& [text, page] : topic.children) {
            auto* child = new QTreeWidgetItem(group, {text});
            child->setData(0, PageRole, page);
        }
    }
    // Connected only after the tree is filled: the page stack and the caption label do not exist
    // yet, and tvConfigChange uses both.
    connect(tvConfig, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { tvConfigChange(current); });
}

QWidget* ConfigEditor::buildCaptionStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlConfigCaption"));
    strip->setFixedHeight(CaptionHeight);
    // Without this a plain child widget does not paint the palette's window colour, and the strip
    // would look like its surroundings.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, InactiveCaption);
    strip->setPalette(palette);

    // Left without text here; tvConfigChange sets it with each change of topic.
    lblConfigCaption = new QLabel(strip);
    lblConfigCaption->setObjectName(QStringLiteral("lblConfigCaption"));
    QFont bold = lblConfigCaption->font();
    bold.setBold(true);
    lblConfigCaption->setFont(bold);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(CaptionIndent, 0, 0, 0);
    layout->addWidget(lblConfigCaption);
    return strip;
}

void ConfigEditor::buildPages()
{
    // Wraps a grid in a named page without margins, so the grid fills it. The layout makes the
    // grid a child of the page.
    auto gridPage = [](const QString& name, GridView* grid) {
        auto* page = new QWidget;
        page->setObjectName(name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        return page;
    };
    grFuel = new GridView(dsFuel, GridView::EditorMode::KeepOpen);
    grFuel->setObjectName(QStringLiteral("grFuel"));
    grFuel->setAccessibleName(ConfigTitles::FuelPage);
    grTank = new GridView(dsTank, GridView::EditorMode::KeepOpen);
    grTank->setObjectName(QStringLiteral("grTank"));
    grTank->setAccessibleName(ConfigTitles::TankPage);
    grPump = new GridView(dsPump, GridView::EditorMode::OnDemand);
    grPump->setObjectName(QStringLiteral("grPump"));
    grPump->setAccessibleName(ConfigTitles::PumpPage);

    QWidget* tsTank = gridPage(QStringLiteral("tsTank"), grTank);
    QWidget* tsConfigPump = gridPage(QStringLiteral("tsConfigPump"), grPump);
    // In the order of the page indexes.
    pcConfig->addWidget(gridPage(QStringLiteral("tsFuel"), grFuel));
    pcConfig->addWidget(tsTank);
    pcConfig->addWidget(tsConfigPump);
    pcConfig->addWidget(scrollable(FSettings.createModemPage()));
    pcConfig->addWidget(scrollable(FSettings.createWwwPage()));
    pcConfig->addWidget(scrollable(FSettings.createHostPage()));
    pcConfig->addWidget(scrollable(FSettings.createUsersPage()));
    pcConfig->addWidget(scrollable(FSettings.createAzsInfoPage()));
    pcConfig->addWidget(scrollable(FSettings.createPrinterPage()));

    // The filters watch the pages, not the grids. A page also gets a show event when the whole
    // window appears with that page current, so its lists are ready then too.
    tsTank->installEventFilter(new ShowWatcher(this, [this] { tsTankShow(); }));
    tsConfigPump->installEventFilter(new ShowWatcher(this, [this] { tsConfigPumpShow(); }));
    // The clicked cell's row is passed on as a row number; requestCalibration turns it into the
    // tank's own index.
    connect(grTank->delegate(), &GridDelegate::ellipsisClicked, this,
            [this](const QModelIndex& index) { requestCalibration(index.row()); });
}

void ConfigEditor::tvConfigChange(QTreeWidgetItem* node)
{
    // The tree reports a null item when nothing is current any more; the first topic stands in for
    // it. An empty tree leaves nothing to show.
    if (!node)
        node = tvConfig->topLevelItem(0);
    if (!node)
        return;
    // Must come before the switch: showing the tank or pump page reads the other tables at once,
    // and a fuel name still in an open editor would be missing from the new list.
    commitPendingEdits();
    const int page = node->data(0, PageRole).toInt();
    pcConfig->setCurrentIndex(page);
    lblConfigCaption->setText(PageCaptions[page]);
}

bool ConfigEditor::selectTopic(const QString& text)
{
    // Searches headings and child topics alike for the exact text and takes the first match. With
    // no match the current topic stays and the result is false.
    const QList<QTreeWidgetItem*> found = tvConfig->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    // The page follows through currentItemChanged, which leads to tvConfigChange.
    tvConfig->setCurrentItem(found.first());
    return true;
}

// Offers the active fuels only. The key is the fuel's idx as text, which is what a tank refers to,
// and the name is just the label: a fuel with idx 2 gets the key "2" wherever its row stands.
void ConfigEditor::tsTankShow()
{
    ChoiceList fuels;
    for (int row = 0; row < dsFuel->rowCount(); ++row) {
        if (dsFuel->intValue(row, QStringLiteral("active")) != 0)
            fuels.add(QString::number(dsFuel->intValue(row, QStringLiteral("idx"))),
                      dsFuel->value(row, QStringLiteral("name")).toString());
    }
    dsTank->setChoices(EditorTables::TankFuelColumn, fuels);
}

void ConfigEditor::tsConfigPumpShow()
{
    // Tanks by the number the user knows them by. Only the active ones are offered, but a
    // nozzle may still name one switched off, and its cell must not show a bare index.
    ChoiceList tanks;
    ChoiceList switchedOff;
    // Keeps a choice for a nozzle with no tank: the stored value -1 is shown as a dash.
    tanks.add(QStringLiteral("-1"), QStringLiteral("-"));
    for (int row = 0; row < dsTank->rowCount(); ++row) {
        const int index = dsTank->intValue(row, QStringLiteral("idx"));
        const QString name = ConfigTitles::tankName(index);
        // Goes to the separate list handed to setChoices below, so the cell can still name the
        // tank.
        if (dsTank->intValue(row, QStringLiteral("active")) == 0) {
            switchedOff.add(QString::number(index), name + QStringLiteral(" (выключен)"));
            continue;
        }
        // A fuel index that names no fuel row shows no name rather than another fuel's.
        QString fuelName;
        const QVariant fuel = dsTank->value(row, QStringLiteral("fuel_idx"));
        // Looks the fuel up by its idx value, not by row position. A null fuel index skips the
        // loop, and the tank's label then ends in empty brackets, "[]".
        for (int fuelRow = 0; fuelRow < dsFuel->rowCount() && !fuel.isNull(); ++fuelRow) {
            if (dsFuel->value(fuelRow, QStringLiteral("idx")) == fuel) {
                fuelName = dsFuel->value(fuelRow, QStringLiteral("name")).toString();
                break;
            }
        }
        tanks.add(QString::number(index), QStringLiteral("%1 [%2]").arg(name, fuelName));
    }
    // Each nozzle column gets the same lists. Columns count from 0 here, while the nozzle fields
    // are named from P1.
    for (int n = 0; n < ConfigLayout::NozzleCount; ++n)
        dsPump->setChoices(EditorTables::PumpFirstNozzleColumn + n, tanks, switchedOff);
    grPump->fitChoiceColumns();
}

void ConfigEditor::requestCalibration(int row)
{
    // The height sent below may still be in an open cell editor, so it is committed before the
    // table is read.
    grTank->commitPendingEdit();
    // An invalid model index has row -1 and stops here.
    if (row < 0 || row >= dsTank->rowCount())
        return;
    emit calibrationRequested(dsTank->intValue(row, QStringLiteral("idx")),
                              dsTank->intValue(row, QStringLiteral("hmax")));
}

// Gathers every kind of user change into the one signal edited(). Fields are looked up once, so
// one added to a page later, or a control of another kind such as a check box, needs its own
// connection.
void ConfigEditor::reportEdits()
{
    // Only an edit stores a value in the edit role; lists rebuilt for a shown page do not.
    for (RowTableModel* table : {dsFuel, dsTank, dsPump})
        connect(table, &RowTableModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    // A change sent with an empty role list, which in Qt means that all roles may
                    // have changed, is not counted as an edit here.
                    if (roles.contains(Qt::EditRole))
                        emit edited();
                });
    for (GridView* grid : {grFuel, grTank, grPump})
        connect(grid->delegate(), &GridDelegate::editorChanged, this, &ConfigEditor::edited);
    // textEdited, and activated for the boxes below, come from the user's own actions and not from
    // setText or setCurrentIndex. Filling the pages from a record therefore does not count as an
    // edit.
    for (QLineEdit* field : pcConfig->findChildren<QLineEdit*>())
        connect(field, &QLineEdit::textEdited, this, &ConfigEditor::edited);
    for (QComboBox* box : pcConfig->findChildren<QComboBox*>())
        connect(box, &QComboBox::activated, this, &ConfigEditor::edited);
}

// Empties the screen and resets the tank tables but leaves FConfig as it is. With no rows left, a
// following ControlsToConfig would leave the fuels, tanks and pumps as the record's Reset makes
// them.
void ConfigEditor::ClearConfig()
{
    dsFuel->clear();
    dsTank->clear();
    dsPump->clear();
    FTankTables.Reset();
    FSettings.clear();
}

void ConfigEditor::ConfigToControls()
{
    // What the grids showed before is replaced; the tables are the caller's.
    dsFuel->clear();
    dsTank->clear();
    dsPump->clear();
    // Every slot gets a row, the inactive ones too. The idx column keeps the slot number, and
    // recordInto relies on it to find the way back.
    for (int i = 0; i < ConfigLayout::FuelCount; ++i) {
        const TFuelRec& fuel = FConfig.fuels[i];
        dsFuel->appendRow({{QStringLiteral("idx"), i},
                           {QStringLiteral("active"), int(fuel.active)},
                           {QStringLiteral("code"), int(fuel.code)},
                           {QStringLiteral("name"), fromWindows1251(TTerminalConfig::GetShortString(fuel.name))}});
    }
    for (int i = 0; i < ConfigLayout::TankCount; ++i) {
        const TTankRec& tank = FConfig.tanks[i];
        dsTank->appendRow({{QStringLiteral("idx"), i},
                           {QStringLiteral("active"), int(tank.active)},
                           {QStringLiteral("fuel_idx"), int(tank.fuel_idx)},
                           {QStringLiteral("hmin"), int(tank.hmin)},
                           {QStringLiteral("hmax"), int(tank.hmax)},
                           {QStringLiteral("adapter_type"), int(tank.adapter_type)},
                           {QStringLiteral("adapter_comport_no"), int(tank.adapter_comport_no)},
                           {QStringLiteral("adapter_adr"), int(tank.adapter_adr)},
                           {QStringLiteral("adapter_h0"), int(tank.adapter_h0)}});
    }
    for (int i = 0; i < ConfigLayout::PumpCount; ++i) {
        const TPumpRec& pump = FConfig.pumps[i];
        // The nozzle fields are added in a loop as P1, P2 and so on, numbered from 1 as Nozzle
        // expects. recordInto builds the same names, so both must change together.
        QVariantMap row = {{QStringLiteral("idx"), i},
                           {QStringLiteral("active"), int(pump.active)},
                           {QStringLiteral("adapter_type"), int(pump.adapter_type)},
                           {QStringLiteral("adapter_comport_no"), int(pump.adapter_comport_no)},
                           {QStringLiteral("adapter_adr"), int(pump.adapter_adr)}};
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
            row.insert(QStringLiteral("P%1").arg(n), int(pump.Nozzle(n)));
        dsPump->appendRow(row);
    }
    FSettings.toControls(FConfig);
    grFuel->goToFirstRow();
    grTank->goToFirstRow();
    grPump->goToFirstRow();
    // A grid page already on view would otherwise offer the lists of the last time it was shown.
    if (pcConfig->currentIndex() == TankPage)
        tsTankShow();
    // No show event comes for a page that is already visible. This has to wait until all three
    // tables are filled, since the nozzle lists read both tanks and fuels.
    if (pcConfig->currentIndex() == PumpPage)
        tsConfigPumpShow();
}

// Marks cells in the rows present now, so the tables must have been filled by ConfigToControls
// first.
void ConfigEditor::markMisfits(const QList<ConfigMisfit>& misfits)
{
    for (const ConfigMisfit& misfit : misfits) {
        RowTableModel* rows = misfit.page == ConfigTitles::FuelPage   ? dsFuel
                              : misfit.page == ConfigTitles::TankPage ? dsTank
                              : misfit.page == ConfigTitles::PumpPage ? dsPump
                                                                      : nullptr;
        // Misfits on pages without a grid are passed over here.
        if (!rows)
            continue;
        // The item number is compared with idx, not with the row position.
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->intValue(row, QStringLiteral("idx")) == misfit.item)
                rows->markMisfit(row, misfit.key, misfit.text);
    }
}

void ConfigEditor::commitPendingEdits()
{
    for (GridView* grid : {grFuel, grTank, grPump})
        grid->commitPendingEdit();
}

void ConfigEditor::ControlsToConfig()
{
    // recordInto reads the tables only, so text still in a cell editor would be left out without
    // this step.
    commitPendingEdits();
    recordInto(FConfig);
    grFuel->goToFirstRow();
    grTank->goToFirstRow();
    grPump->goToFirstRow();
}

// Writes the controls into any record given, not just FConfig, and changes nothing on screen. It
// does not commit open cell editors; a caller that needs their text must call commitPendingEdits
// first.
void ConfigEditor::recordInto(TTerminalConfig& config) const
{
    // Slots that no row names keep the state set here, and nothing of the record's former content
    // stays in them.
    config.Reset();

    for (int row = 0; row < dsFuel->rowCount(); ++row) {
        const int i = dsFuel->intValue(row, QStringLiteral("idx"));
        // The index comes from table data and is used on a fixed array, so rows outside it are
        // skipped. If two rows held the same idx, the later one would win.
        if (i < 0 || i >= ConfigLayout::FuelCount)
            continue;
        TFuelRec& fuel = config.fuels[i];
        // Table values are plain ints and the record's fields are narrower, so each passes through
        // lowBits with the field's type. A qint16 height, for example, can hold no more than
        // 32767.
        fuel.active = lowBits<quint8>(dsFuel->intValue(row, QStringLiteral("active")));
        fuel.code = lowBits<quint16>(dsFuel->intValue(row, QStringLiteral("code")));
        // The reverse of the conversion in ConfigToControls: the record keeps names in
        // Windows-1251, the table as QString.
        TTerminalConfig::SetShortString(toWindows1251(dsFuel->value(row, QStringLiteral("name")).toString()),
                                        fuel.name);
    }
    for (int row = 0; row < dsTank->rowCount(); ++row) {
        const int i = dsTank->intValue(row, QStringLiteral("idx"));
        if (i < 0 || i >= ConfigLayout::TankCount)
            continue;
        TTankRec& tank = config.tanks[i];
        // These names must match the keys ConfigToControls gives to appendRow.
        auto field = [&](const char* name) { return dsTank->intValue(row, QString::fromLatin1(name)); };
        tank.active = lowBits<quint8>(field("active"));
        // A signed type, unlike the adapter fields, so a negative index such as -1 fits.
        tank.fuel_idx = lowBits<qint8>(field("fuel_idx"));
        tank.hmin = lowBits<qint16>(field("hmin"));
        tank.hmax = lowBits<qint16>(field("hmax"));
        tank.adapter_type = lowBits<quint8>(field("adapter_type"));
        tank.adapter_comport_no = lowBits<quint8>(field("adapter_comport_no"));
        tank.adapter_adr = lowBits<quint8>(field("adapter_adr"));
        tank.adapter_h0 = lowBits<qint16>(field("adapter_h0"));
    }
    for (int row = 0; row < dsPump->rowCount(); ++row) {
        const int i = dsPump->intValue(row, QStringLiteral("idx"));
        if (i < 0 || i >= ConfigLayout::PumpCount)
            continue;
        TPumpRec& pump = config.pumps[i];
        auto field = [&](const QString& name) { return dsPump->intValue(row, name); };
        pump.active = lowBits<quint8>(field(QStringLiteral("active")));
        pump.adapter_type = lowBits<quint8>(field(QStringLiteral("adapter_type")));
        pump.adapter_comport_no = lowBits<quint8>(field(QStringLiteral("adapter_comport_no")));
        pump.adapter_adr = lowBits<quint8>(field(QStringLiteral("adapter_adr")));
        // Signed as well, because -1 is a valid choice here and stands for the dash in the nozzle
        // list.
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
            pump.SetNozzle(n, lowBits<qint8>(field(QStringLiteral("P%1").arg(n))));
    }
    // Must stay after Reset, which would otherwise wipe the values of the settings pages.
    FSettings.toConfig(config);
}
