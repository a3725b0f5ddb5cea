#include "ui/main/MainActions.h"

#include "ui/main/HelpActions.h"
#include "ui/main/MainWindowParts.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>

using MainWindowParts::newAction;
using MainWindowParts::standardKeys;

MainActions::MainActions(QMainWindow& window, std::function<QStringList()> recentFiles)
    : QObject(&window)
    , FWindow(window)
    , FRecentFiles(std::move(recentFiles))
{
    FLoadFromFile = add("acLoadFromFile", QStringLiteral("Открыть файл конфигурации"), QStringLiteral("Открыть…"),
                        "open-file", standardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
    FWriteToFile = add("acWriteToFile", QStringLiteral("Сохранить конфигурацию в файл"), QStringLiteral("Сохранить"),
                       "save-file", standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    FSaveAs = add("acSaveAs", QStringLiteral("Сохранить в другой файл"), QStringLiteral("Сохранить как…"), nullptr,
                  standardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    FPrint = add("acPrint", QStringLiteral("Печать…"), QStringLiteral("Печать…"), nullptr,
                 standardKeys(QKeySequence::Print, Qt::CTRL | Qt::Key_P));
    FExportPdf = add("acExportPdf", QStringLiteral("Экспорт в PDF…"), QStringLiteral("Экспорт в PDF…"), nullptr,
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    FQuit = add("acQuit", QStringLiteral("Выход"), QStringLiteral("Выход"), nullptr,
                standardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    FIcRead = add("acIcRead", QStringLiteral("Считать из контроллера"), QStringLiteral("Считать"), "read-controller",
                  QKeySequence(Qt::CTRL | Qt::Key_R));
    // Not Ctrl+U, which a text field takes for erasing its line.
    FIcWrite = add("acIcWrite", QStringLiteral("Загрузить в контроллер"), QStringLiteral("Записать"),
                   "write-controller", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    FConnection = add("acConfig", QStringLiteral("Связь"), QStringLiteral("Связь…"), "connection",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    FHistory = add("acHistory", QStringLiteral("История станций"), QStringLiteral("История станций…"), "backups",
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    // Opt-in: the full write of every chunk stays the default.
    FWriteChangedOnly = newAction(&window, "acWriteChangedOnly",
                                  QStringLiteral("Записывать только изменённые блоки конфигурации"), nullptr);
    FWriteChangedOnly->setCheckable(true);
    auto* writeMenu = new QMenu(&window);
    writeMenu->setObjectName(QStringLiteral("pmWrite"));
    writeMenu->addAction(FWriteChangedOnly);
    FRecentMenu = new QMenu(QStringLiteral("Недавние файлы"), &window);
    FRecentMenu->setObjectName(QStringLiteral("pmRecent"));
    connect(FRecentMenu, &QMenu::aboutToShow, this, &MainActions::fillRecentMenu);
    FDataActions = {FIcRead,       FIcWrite, FWriteToFile, FSaveAs,
                    FLoadFromFile, FPrint,   FExportPdf,   FRecentMenu->menuAction(),
                    FHistory};

    QList<QAction*> controller {FIcRead, FIcWrite, FWriteChangedOnly, nullptr, FConnection, FHistory};
    QHash<QAction*, QMenu*> dropDowns {{FIcWrite, writeMenu}};
#ifndef Q_OS_WIN
    FDemoReset = add("acDemoReset", QStringLiteral("Сбросить демо-контроллер"),
                     QStringLiteral("Сбросить демо-контроллер"), nullptr, {});
    auto* connectionMenu = new QMenu(&window);
    connectionMenu->setObjectName(QStringLiteral("pmConnection"));
    connectionMenu->addAction(FDemoReset);
    dropDowns.insert(FConnection, connectionMenu);
    controller << FDemoReset;
#endif
    MainWindowParts::addToolBar(
        &window, {FLoadFromFile, FWriteToFile, nullptr, FConnection, nullptr, FIcRead, FIcWrite, nullptr, FHistory},
        dropDowns);
    MainWindowParts::addMenu(&window, "mmFile", QStringLiteral("Файл"),
                             {FLoadFromFile, FRecentMenu->menuAction(), nullptr, FWriteToFile, FSaveAs, nullptr, FPrint,
                              FExportPdf, nullptr, FQuit});
    MainWindowParts::addMenu(&window, "mmController", QStringLiteral("Контроллер"), controller);
    MainWindowParts::addMenu(&window, "mmHelp", QStringLiteral("Справка"), (new HelpActions(&window))->actions());
}

QAction* MainActions::add(const char* name, const QString& hint, const QString& menuText, const char* icon,
                          const QKeySequence& keys)
{
    // The hint is the toolbar's whole caption; the menus use the short text.
    QAction* action = newAction(&FWindow, name, hint, icon, keys);
    action->setText(menuText);
    FWindow.addAction(action);
    return action;
}

void MainActions::update(bool onConfigPage, bool busy, bool onDemo)
{
    for (QAction* action : FDataActions)
        action->setEnabled(onConfigPage && !busy);
    FConnection->setEnabled(!busy);
    if (FDemoReset)
        FDemoReset->setEnabled(onDemo && !busy);
}

bool MainActions::writeChangedOnly() const
{
    return FWriteChangedOnly->isChecked();
}

void MainActions::fillRecentMenu()
{
    FRecentMenu->clear();
    for (const QString& fileName : FRecentFiles()) {
        QAction* entry = FRecentMenu->addAction(QDir::toNativeSeparators(fileName));
        connect(entry, &QAction::triggered, this, [this, fileName] { emit recentFileChosen(fileName); });
    }
    if (FRecentMenu->isEmpty())
        FRecentMenu->addAction(QStringLiteral("(нет)"))->setEnabled(false);
}
