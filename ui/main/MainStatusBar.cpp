/*
 * Lays out the port panel, the progress and the last report once; the settings notice and the
 * archive label are added only when there is something to say. The first two are ordinary widgets
 * on the left, the others permanent ones on the right. The bar owns them all, since adding a
 * widget reparents it.
 */
#include "ui/main/MainStatusBar.h"

#include "ui/main/TransferProgress.h"

#include <QLabel>
#include <QTime>

namespace {
constexpr int kPortPanelWidth = 300;
} // namespace

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , FPort(new QLabel)
    , FProgress(new TransferProgress)
    , FDone(new QLabel)
{
    setObjectName(QStringLiteral("sbMain"));
    FPort->setObjectName(QStringLiteral("PortStatus"));
    // Fixed, so a change of the port's text does not shift the progress beside it.
    FPort->setFixedWidth(kPortPanelWidth);
    addWidget(FPort);
    addWidget(FProgress);
    FDone->setObjectName(QStringLiteral("StatusDone"));
    // On a small screen the text is cut rather than the window widened past the screen.
    FDone->setMinimumWidth(1);
    addPermanentWidget(FDone);
}

QString MainStatusBar::now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm"));
}

void MainStatusBar::setPortStatus(const QString& status, const QString& hint)
{
    FPort->setText(status);
    FPort->setToolTip(hint);
}

void MainStatusBar::reportDone(const QString& text, const QString& detail)
{
    FDone->setText(text);
    FDone->setToolTip(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
}

void MainStatusBar::setTransferRunning(bool running)
{
    // Hiding the last report frees its room for the progress; its text is kept and reappears when
    // running turns false.
    FDone->setVisible(!running);
    if (!running)
        FProgress->end();
}

void MainStatusBar::showSettingsProblem(const QString& problem)
{
    auto* notice = new QLabel(problem);
    notice->setObjectName(QStringLiteral("SettingsProblem"));
    addPermanentWidget(notice);
}

void MainStatusBar::setArchiveStatus(const QString& status, const QString& hint)
{
    // Shown from the archive's first use on.
    if (!FArchive) {
        FArchive = new QLabel;
        FArchive->setObjectName(QStringLiteral("StatusArchive"));
        addPermanentWidget(FArchive);
    }
    FArchive->setText(status);
    FArchive->setToolTip(hint);
}
