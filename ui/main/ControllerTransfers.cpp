/*
 * Drives the exchange with the controller from the window's side and reports how it went. While
 * the session reads or writes, its recorded signal passes through noteRecorded, which files a note
 * per step; read and write clear their notes beforehand and build their closing messages from
 * them. A write goes through preparation, confirmation, a first attempt that demands a copy, and,
 * if that is refused and the engineer agrees, a second without it.
 */
#include "ui/main/ControllerTransfers.h"

#include "station/StationSession.h"
#include "terminal/TTerminal.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/main/BusyBracket.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/Prompts.h"

#include <QDateTime>

ControllerTransfers::ControllerTransfers(StationSession& session, ConfigEditor& editor, Prompts& prompts,
                                         BusyBracket& busy, MainStatusBar& statusBar, QObject* parent)
    : QObject(parent)
    , FSession(session)
    , FEditor(editor)
    , FPrompts(prompts)
    , FBusy(busy)
    , FStatusBar(statusBar)
{
    connect(&FSession, &StationSession::recorded, this, &ControllerTransfers::noteRecorded);
}

void ControllerTransfers::noteRecorded(StationJournal::Step step, const StationJournal::Outcome& outcome)
{
    // With no archive id to quote, the note is the journal's warning instead.
    const QString note = outcome.id.isEmpty() ? StationJournal::warning(step, outcome)
                                              : QStringLiteral("версия архива %1").arg(outcome.shortId);
    switch (step) {
    case StationJournal::Step::Read:
        FReadNote = note;
        break;
    case StationJournal::Step::BeforeWrite:
        FHeldNote = note;
        if (outcome.kept())
            FStatusBar.reportDone(QStringLiteral("было в контроллере: %1").arg(note));
        break;
    case StationJournal::Step::AfterWrite:
        FWrittenNote = note;
        break;
    }
}

void ControllerTransfers::read()
{
    FReadNote.clear();
    FBusy.run([this] {
        FSession.read();
        FEditor.ConfigToControls();
        const QString port = FSession.terminal().PortName();
        emit readDone(port);
        QString done = QStringLiteral("Считано из контроллера %1, %2").arg(port, MainStatusBar::now());
        if (!FReadNote.isEmpty())
            done += QStringLiteral("; ") + FReadNote;
        FStatusBar.reportDone(done);
    });
}

// Catches only HeldCopyFailure and returns its text, so FBusy.run counts the attempt as done and
// shows nothing; other failures pass through to the bracket. An empty result means the write went
// through.
QString ControllerTransfers::writeKeeping(const StationWritePlan& plan, bool withoutCopy)
{
    try {
        FSession.write(plan, withoutCopy ? Station::HeldCopy::Skipped : Station::HeldCopy::Required);
    } catch (const HeldCopyFailure& failure) {
        return failure.message();
    }
    return {};
}

void ControllerTransfers::write(bool changedOnly)
{
    Station::WriteOptions options;
    options.changedOnly = changedOnly;
    StationWritePlan plan;
    // The edits are taken into the configuration before the plan is made from it. The confirmation
    // comes after this run, so the bracket has ended while the engineer decides.
    const bool prepared = FBusy.run([&] {
        FEditor.ControlsToConfig();
        plan = FSession.prepareWrite(options);
        emit checked(plan.differences().checks);
    });
    if (!prepared || !FPrompts.confirmWrite(plan.differences()))
        return;
    FHeldNote.clear();
    FWrittenNote.clear();
    QString refused;
    // Here true with an empty refused is a finished write, true with a text is one held back for
    // want of a copy, and false is a failure already shown.
    bool written = FBusy.run([&] { refused = writeKeeping(plan, false); });
    if (written && !refused.isEmpty()) {
        // Only the engineer may overwrite what nothing keeps; "Отмена" is the default.
        refused[0] = refused[0].toUpper();
        if (!FPrompts.ask(refused + QStringLiteral("\n\nЗаписать, не сохранив то, что в нём сейчас?"),
                          QStringLiteral("Записать без копии")))
            return;
        // The first attempt may have left its warning here; the result message must tell of the
        // write without a copy.
        FHeldNote = QStringLiteral("не сохранено (записано без копии)");
        written = FBusy.run([&] { writeKeeping(plan, true); });
    }
    if (!written)
        return;
    QString done = QStringLiteral("Записано в контроллер и проверено, %1").arg(MainStatusBar::now());
    if (!FWrittenNote.isEmpty())
        done += QStringLiteral("; ") + FWrittenNote;
    FStatusBar.reportDone(done, QStringLiteral("Было в контроллере: %1").arg(FHeldNote));
    FPrompts.showWriteResult(QStringLiteral("Конфигурация записана в контроллер %1 и проверена, %2.\n\n"
                                            "То, что было в контроллере до записи: %3.")
                                 .arg(FSession.terminal().PortName(),
                                      QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                      FHeldNote));
}
