#include "ui/main/ControllerTransfers.h"

#include "station/StationSession.h"
#include "terminal/TTerminal.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/main/BusyBracket.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/Prompts.h"
#include "ui/main/WindowArchive.h"

#include <QDateTime>

ControllerTransfers::ControllerTransfers(StationSession& session, ConfigEditor& editor, Prompts& prompts,
                                         BusyBracket& busy, MainStatusBar& statusBar,
                                         std::function<WindowArchive&()> archive, QObject* parent)
    : QObject(parent)
    , FSession(session)
    , FEditor(editor)
    , FPrompts(prompts)
    , FBusy(busy)
    , FStatusBar(statusBar)
    , FArchive(std::move(archive))
{
}

void ControllerTransfers::read()
{
    FBusy.run([this] {
        FSession.read();
        FEditor.ConfigToControls();
        const QString port = FSession.terminal().PortName();
        emit readDone(port);
        FStatusBar.reportDone(
            QStringLiteral("Считано из контроллера %1, %2; %3")
                .arg(port, MainStatusBar::now(), FArchive().recordRead(FSession.config(), FSession.tables())));
    });
}

void ControllerTransfers::write(bool changedOnly)
{
    Station::WriteOptions options;
    options.changedOnly = changedOnly;
    StationWritePlan plan;
    const bool prepared = FBusy.run([&] {
        FEditor.ControlsToConfig();
        plan = FSession.prepareWrite(options);
        emit checked(plan.differences().checks);
    });
    if (!prepared || !FPrompts.confirmWrite(plan.differences()))
        return;
    QString held;
    const bool written = FBusy.run([&] {
        const ControllerBaseline before = FSession.baseline();
        // A baseline lost while the question was open is refused by the write; it is no version.
        if (before.valid()) {
            held = FArchive().recordBeforeWrite(before);
            FStatusBar.reportDone(QStringLiteral("было в контроллере: %1").arg(held));
        }
        FSession.write(plan);
        emit this->written();
        const QString version = FArchive().recordWrite(before, FSession.baseline());
        FStatusBar.reportDone(
            QStringLiteral("Записано в контроллер и проверено, %1; %2").arg(MainStatusBar::now(), version),
            QStringLiteral("Было в контроллере: %1").arg(held));
    });
    if (!written)
        return;
    FPrompts.showWriteResult(QStringLiteral("Конфигурация записана в контроллер %1 и проверена, %2.\n\n"
                                            "То, что было в контроллере до записи: %3.")
                                 .arg(FSession.terminal().PortName(),
                                      QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")), held));
}
