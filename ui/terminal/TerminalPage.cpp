#include "ui/terminal/TerminalPage.h"

#include "base/Failure.h"
#include "console/LogFile.h"
#include "terminal/LineConstants.h"
#include "ui/editor/FieldInput.h"
#include "ui/fonts/UiFonts.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int kCommandStripHeight = 35;
constexpr int kCommandLineWidth = 705;
// Received text is shown in one edit per interval: a burst then costs one layout and one
// repaint per interval instead of one per chunk the port delivers, and a person sees no delay.
constexpr int kShowIntervalMs = 40;
// A console left open for days stays small; the oldest lines go first.
constexpr int kLogLineLimit = 100000;

// The encoding is the kind of file chosen in the dialog, which names it; the system's own first.
TerminalPage::LogFileChoice askForLogFile(QWidget* parent)
{
    const QString suggested = QDir::home().filePath(
        QStringLiteral("terminal-%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QStringList filters = logFileFilters();
    QString chosen = filters.at(int(NativeLogEncoding));
    const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить журнал терминала"), suggested,
                                                      filters.join(QStringLiteral(";;")), &chosen);
    return {name, logEncodingOfFilter(chosen)};
}
} // namespace

TerminalPage::TerminalPage(QWidget* parent)
    : QWidget(parent)
    , FLog(new QPlainTextEdit(this))
    , pnCommand(new QWidget(this))
    , cbTx(new QComboBox(pnCommand))
    , btnSend(new QPushButton(QStringLiteral("Отправить"), pnCommand))
    , lbWaiting(new QLabel(pnCommand))
    , FShowTimer(new QTimer(this))
{
    FShowTimer->setSingleShot(true);
    FShowTimer->setInterval(kShowIntervalMs);
    connect(FShowTimer, &QTimer::timeout, this, &TerminalPage::showPending);

    FLog->setObjectName(QStringLiteral("mLog"));
    FLog->setAccessibleName(QStringLiteral("Журнал терминала"));
    FLog->setFont(logFont());
    FLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The log grows for the whole run; an undo stack beside it would grow with it.
    FLog->setUndoRedoEnabled(false);
    FLog->setMaximumBlockCount(kLogLineLimit);

    // The editing entries of a text box's own menu would only damage a record of the line.
    FLog->setContextMenuPolicy(Qt::ActionsContextMenu);
    acLogCopy = addLogAction(QStringLiteral("Копировать"), QKeySequence::Copy);
    acLogCopy->setEnabled(false);
    connect(acLogCopy, &QAction::triggered, FLog, &QPlainTextEdit::copy);
    connect(FLog, &QPlainTextEdit::copyAvailable, acLogCopy, &QAction::setEnabled);
    acLogSelectAll = addLogAction(QStringLiteral("Выделить всё"), QKeySequence::SelectAll);
    connect(acLogSelectAll, &QAction::triggered, FLog, &QPlainTextEdit::selectAll);
    addLogSeparator();
    acLogClear = addLogAction(QStringLiteral("Очистить"), QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(acLogClear, &QAction::triggered, this, &TerminalPage::acLogClearExecute);
    acLogSave = addLogAction(QStringLiteral("Сохранить в файл…"), QKeySequence::Save);
    connect(acLogSave, &QAction::triggered, this, &TerminalPage::acLogSaveExecute);
    addLogSeparator();
    acLogRaw = addLogAction(QStringLiteral("Показывать обмен полностью"), QKeySequence());
    acLogRaw->setCheckable(true);
    connect(acLogRaw, &QAction::toggled, this, &TerminalPage::setRawExchange);
    FChooseFileName = [this] { return askForLogFile(this); };
    FShowFailure = [this](const QString& message) { QMessageBox::critical(this, window()->windowTitle(), message); };

    pnCommand->setObjectName(QStringLiteral("pnCommand"));
    pnCommand->setFixedHeight(kCommandStripHeight);

    cbTx->setObjectName(QStringLiteral("cbTx"));
    cbTx->setAccessibleName(QStringLiteral("Команда контроллеру"));
    cbTx->setEditable(true);
    cbTx->setModel(FHistory.model());
    // The history is kept by btnSendClick alone, and a line goes out exactly as typed.
    cbTx->setInsertPolicy(QComboBox::NoInsert);
    cbTx->setCompleter(nullptr);
    cbTx->setFixedWidth(kCommandLineWidth);
    // The line goes out in Windows-1251; a character it has no byte for is refused as typed.
    limitToWindows1251(cbTx->lineEdit(), 0);
    // The focus is in the box's line edit, which a screen reader names on its own.
    cbTx->lineEdit()->setAccessibleName(cbTx->accessibleName());
    // The combo box hands keys straight to its line edit, so Enter is caught on the box itself.
    cbTx->installEventFilter(this);
    setFocusProxy(cbTx);

    btnSend->setObjectName(QStringLiteral("btnSend"));
    connect(btnSend, &QPushButton::clicked, this, &TerminalPage::btnSendClick);

    auto* strip = new QHBoxLayout(pnCommand);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(4);
    strip->addWidget(cbTx);
    strip->addWidget(btnSend);
    lbWaiting->setObjectName(QStringLiteral("lbWaiting"));
    lbWaiting->hide();
    strip->addWidget(lbWaiting, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(FLog);
    page->addWidget(pnCommand);
}

void TerminalPage::AppendLog(const QByteArray& data)
{
    FPending.append(data);
    if (!FShowTimer->isActive())
        FShowTimer->start();
}

void TerminalPage::setShowIntervalMs(int ms)
{
    FShowTimer->setInterval(ms);
}

void TerminalPage::showPending()
{
    if (FPending.isEmpty())
        return;
    const QByteArray data = std::exchange(FPending, QByteArray());
    QScrollBar* bar = FLog->verticalScrollBar();
    // Follow new text only while the engineer has not scrolled up to read.
    const bool follow = bar->value() == bar->maximum();

    insertPieces(shownPieces(data));

    if (follow)
        bar->setValue(bar->maximum());
}

void TerminalPage::setTransferRunning(bool running)
{
    FTransferRunning = running;
    if (running)
        return;
    const QList<QByteArray> lines = std::exchange(FWaitingLines, {});
    showWaitingNote();
    for (const QByteArray& line : lines) {
        if (!send(line))
            break;
    }
}

void TerminalPage::showWaitingNote()
{
    const int count = FWaitingLines.size();
    lbWaiting->setText(count == 0 ? QString()
                       : count == 1 ? QStringLiteral("Строка ждёт окончания обмена с контроллером")
                                    : QStringLiteral("Строк ждёт окончания обмена с контроллером: %1").arg(count));
    lbWaiting->setVisible(count > 0);
}

QString TerminalPage::waitingNote() const
{
    return lbWaiting->text();
}

QAction* TerminalPage::addLogAction(const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, FLog);
    action->setShortcut(keys);
    // Ctrl+S and Ctrl+L belong to the log only while it has the focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    FLog->addAction(action);
    return action;
}

void TerminalPage::addLogSeparator()
{
    auto* separator = new QAction(FLog);
    separator->setSeparator(true);
    FLog->addAction(separator);
}

QStringList TerminalPage::shownPieces(const QByteArray& data)
{
    const QStringList pieces = FReceived.pieces(data);
    return acLogRaw->isChecked() ? pieces : FDigest.digest(pieces);
}

void TerminalPage::insertPieces(const QStringList& pieces)
{
    QTextCursor cursor(FLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        if (pieces.at(i).isEmpty())
            continue;
        // A line's time is when its last text was sent or received: a prompt's line takes the
        // time of the command typed after it, not of the prompt.
        cursor.block().setUserState(FClock().msecsSinceStartOfDay());
        cursor.insertText(pieces.at(i));
    }
    cursor.endEditBlock();
}

void TerminalPage::setRawExchange(bool raw)
{
    if (acLogRaw->isChecked() != raw) {
        acLogRaw->setChecked(raw);
        return;
    }
    // What the digest held back came first; the text still waiting is shown the new way.
    if (raw)
        insertPieces(FDigest.flush());
    showPending();
}

bool TerminalPage::rawExchange() const
{
    return acLogRaw->isChecked();
}

QList<QAction*> TerminalPage::logActions() const
{
    return {acLogCopy, acLogSelectAll, acLogClear, acLogSave, acLogRaw};
}

QStringList TerminalPage::logLines() const
{
    // Block by block: the document's plain text would turn a received 0xA0 into a blank.
    QStringList lines;
    for (QTextBlock block = FLog->document()->begin(); block.isValid(); block = block.next())
        lines.append(timedLogLine(block.text(), block.userState()));
    return lines;
}

void TerminalPage::acLogClearExecute()
{
    showPending();
    FLog->clear();
}

void TerminalPage::acLogSaveExecute()
{
    const LogFileChoice choice = FChooseFileName();
    if (choice.name.isEmpty())
        return;
    showPending();
    try {
        writeLogFile(choice.name, logFileBytes(logLines(), choice.encoding));
    } catch (const Failure& failure) {
        FShowFailure(failure.message());
    }
}

void TerminalPage::btnSendClick()
{
    const QString text = cbTx->currentText();
    if (text.isEmpty() || !FSend)
        return;
    QByteArray data = FEncoder.encode(text);
    data.append(Line::CR);
    if (FTransferRunning) {
        FWaitingLines.append(data);
        showWaitingNote();
    } else if (!send(data)) {
        return;
    }
    showPending();
    insertPieces(FDigest.sentFromConsole(text));
    FHistory.add(text);
    cbTx->setCurrentIndex(-1);
    cbTx->clearEditText();
}

bool TerminalPage::send(const QByteArray& data)
{
    try {
        FSend(data);
    } catch (const Failure& failure) {
        // Told in the console, where the engineer is looking; a box would stop his typing.
        addNote(QStringLiteral("Строка не отправлена: %1").arg(failure.message()));
        return false;
    }
    return true;
}

void TerminalPage::addNote(const QString& text)
{
    showPending();
    QTextCursor cursor(FLog->document());
    cursor.movePosition(QTextCursor::End);
    // On a line of its own; received text goes on after it on a fresh line.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    cursor.insertText(QStringLiteral("[%1]").arg(text));
    cursor.insertBlock();
    FLog->verticalScrollBar()->setValue(FLog->verticalScrollBar()->maximum());
}

void TerminalPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    cbTx->setFocus();
}

void TerminalPage::recallHistory(int step)
{
    // Up goes to older lines, as in a shell; Down back to newer ones and at last to an empty line.
    const int entry = qBound(-1, cbTx->currentIndex() + step, cbTx->count() - 1);
    if (entry == cbTx->currentIndex() && entry >= 0)
        return;
    cbTx->setCurrentIndex(entry);
    if (entry < 0)
        cbTx->clearEditText();
}

bool TerminalPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbTx && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnSendClick();
            return true;
        }
        const bool popupKey = key->modifiers() & Qt::AltModifier;
        if (!popupKey && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            recallHistory(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
