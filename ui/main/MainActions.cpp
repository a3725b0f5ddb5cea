/*
 * Creates the window's actions and arranges them into the toolbar, the menus and the drop-down
 * menus. Most go through add, which ties the action to a TfmMain method and commits pending cell
 * edits before calling it. update then enables or disables them by page, busy and demo state, with
 * FDataActions holding those that depend on the page. The recent files menu is filled each time it
 * opens, from the callback given at construction.
 */
#include "ui/main/MainActions.h"

#include "ui/editor/ConfigEditor.h"
#include "ui/main/HelpActions.h"
#include "ui/main/MainWindowParts.h"
#include "ui/main/TfmMain.h"

#include <QAction>
#include <QDir>
#include <QMenu>

using MainWindowParts::newAction;
using MainWindowParts::standardKeys;

MainActions::MainActions(TfmMain& window, std::function<QStringList()> recentFiles)
    : QObject(&window)
    , FWindow(window)
    , FRecentFiles(std::move(recentFiles))
{
    QAction* acLoadFromFile =
        add("acLoadFromFile", QStringLiteral("Открыть файл конфигурации"), QStringLiteral("Открыть…"), "open-file",
            standardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O), &TfmMain::acLoadFromFileExecute);
    QAction* acWriteToFile =
        add("acWriteToFile", QStringLiteral("Сохранить конфигурацию в файл"), QStringLiteral("Сохранить"), "save-file",
            standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S), &TfmMain::acWriteToFileExecute);
    QAction* acSaveAs =
        add("acSaveAs", QStringLiteral("Сохранить в другой файл"), QStringLiteral("Сохранить как…"), nullptr,
            standardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TfmMain::acSaveAsExecute);
    QAction* acPrint = add("acPrint", QStringLiteral("Печать…"), QStringLiteral("Печать…"), nullptr,
                           standardKeys(QKeySequence::Print, Qt::CTRL | Qt::Key_P), &TfmMain::acPrintExecute);
    QAction* acExportPdf = add("acExportPdf", QStringLiteral("Экспорт в PDF…"), QStringLiteral("Экспорт в PDF…"),
                               nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TfmMain::acExportPdfExecute);
    QAction* acQuit = add("acQuit", QStringLiteral("Выход"), QStringLiteral("Выход"), nullptr,
                          standardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q), &TfmMain::acQuitExecute);
    QAction* acIcRead = add("acIcRead", QStringLiteral("Считать из контроллера"), QStringLiteral("Считать"),
                            "read-controller", QKeySequence(Qt::CTRL | Qt::Key_R), &TfmMain::acIcReadExecute);
    // Not Ctrl+U, which a text field takes for erasing its line.
    QAction* acIcWrite =
        add("acIcWrite", QStringLiteral("Загрузить в контроллер"), QStringLiteral("Записать"), "write-controller",
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), &TfmMain::acIcWriteExecute);
    // Kept out of FDataActions, so the connection can be changed on other pages too; update
    // disables it only while busy.
    acConfig = add("acConfig", QStringLiteral("Связь"), QStringLiteral("Связь…"), "connection",
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), &TfmMain::acConfigExecute);
    QAction* acHistory = add("acHistory", QStringLiteral("История станций"), QStringLiteral("История станций…"),
                             "backups", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), &TfmMain::acHistoryExecute);
    // Opt-in: the full write of every chunk stays the default.
    acWriteChangedOnly = newAction(&window, "acWriteChangedOnly",
                                   QStringLiteral("Записывать только изменённые блоки конфигурации"), nullptr);
    // Made with newAction rather than add, as it triggers nothing and only holds a state for
    // writeChangedOnly to read.
    acWriteChangedOnly->setCheckable(true);
    auto* writeMenu = new QMenu(&window);
    writeMenu->setObjectName(QStringLiteral("pmWrite"));
    writeMenu->addAction(acWriteChangedOnly);
    FRecentMenu = new QMenu(QStringLiteral("Недавние файлы"), &window);
    FRecentMenu->setObjectName(QStringLiteral("pmRecent"));
    connect(FRecentMenu, &QMenu::aboutToShow, this, &MainActions::fillRecentMenu);
    // The submenu takes part through its menuAction, so it is greyed out along with the file
    // actions.
    FDataActions = {acIcRead,       acIcWrite, acWriteToFile, acSaveAs,
                    acLoadFromFile, acPrint,   acExportPdf,   FRecentMenu->menuAction(),
                    acHistory};

    QList<QAction*> controller {acIcRead, acIcWrite, acWriteChangedOnly, nullptr, acConfig, acHistory};
    QHash<QAction*, QMenu*> dropDowns {{acIcWrite, writeMenu}};
#ifndef Q_OS_WIN
    // Created only outside Windows, which is why update tests the pointer before using it.
    acDemoReset = add("acDemoReset", QStringLiteral("Сбросить демо-контроллер"),
                      QStringLiteral("Сбросить демо-контроллер"), nullptr, {}, &TfmMain::acDemoResetExecute);
    auto* connectionMenu = new QMenu(&window);
    connectionMenu->setObjectName(QStringLiteral("pmConnection"));
    connectionMenu->addAction(acDemoReset);
    dropDowns.insert(acConfig, connectionMenu);
    controller << acDemoReset;
#endif
    MainWindowParts::addToolBar(
        &window, {acLoadFromFile, acWriteToFile, nullptr, acConfig, nullptr, acIcRead, acIcWrite, nullptr, acHistory},
        dropDowns);
    MainWindowParts::addMenu(&window, "mmFile", QStringLiteral("Файл"),
                             {acLoadFromFile, FRecentMenu->menuAction(), nullptr, acWriteToFile, acSaveAs, nullptr,
                              acPrint, acExportPdf, nullptr, acQuit});
    MainWindowParts::addMenu(&window, "mmController", QStringLiteral("Контроллер"), controller);
    MainWindowParts::addMenu(&window, "mmHelp", QStringLiteral("Справка"), (new HelpActions(&window))->actions());
}

QAction* MainActions::add(const char* name, const QString& hint, const QString& menuText, const char* icon,
                          const QKeySequence& keys, void (TfmMain::*handler)())
{
    // The hint is the toolbar's whole caption; the menus use the short text.
    QAction* action = newAction(&FWindow, name, hint, icon, keys);
    action->setText(menuText);
    // Adding the action to the window itself makes its shortcut work there apart from any menu or
    // toolbar.
    FWindow.addAction(action);
    // A value still being typed into a cell counts: it is read, saved, written or asked about.
    connect(action, &QAction::triggered, &FWindow, [this, handler] {
        // The commit must come first, or the handler would work with the cell's former value.
        FWindow.editor().commitPendingEdits();
        (FWindow.*handler)();
    });
    return action;
}

// Two examples: idle on another page, the data actions are off and acConfig is on; busy on the
// configuration page, all of them are off. The demo reset ignores the page and needs onDemo and no
// busy state.
void MainActions::update(bool onConfigPage, bool busy, bool onDemo)
{
    for (QAction* action : FDataActions)
        action->setEnabled(onConfigPage && !busy);
    acConfig->setEnabled(!busy);
    if (acDemoReset)
        acDemoReset->setEnabled(onDemo && !busy);
}

bool MainActions::writeChangedOnly() const
{
    return acWriteChangedOnly->isChecked();
}

void MainActions::fillRecentMenu()
{
    // clear deletes the entries the menu owns, and their connections go with them, so reopening
    // does not pile up old ones.
    FRecentMenu->clear();
    for (const QString& fileName : FRecentFiles()) {
        // Only the caption uses native separators; openRecentFile gets the name as the callback
        // gave it.
        QAction* entry = FRecentMenu->addAction(QDir::toNativeSeparators(fileName));
        // fileName is captured by value, since the entry is triggered after the loop's list is
        // gone.
        connect(entry, &QAction::triggered, &FWindow, [this, fileName] {
            // These entries bypass add, so the commit is repeated here.
            FWindow.editor().commitPendingEdits();
            FWindow.openRecentFile(fileName);
        });
    }
    // A disabled placeholder shows that the list is empty instead of opening a blank menu.
    if (FRecentMenu->isEmpty())
        FRecentMenu->addAction(QStringLiteral("(нет)"))->setEnabled(false);
}
