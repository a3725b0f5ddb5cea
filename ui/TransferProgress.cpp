/*
 * Keeps its command count in the bar itself: begin zeroes it, advance adds one and done reads it
 * back.
 */
#include "TransferProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

TransferProgress::TransferProgress(QWidget* parent)
    : QWidget(parent)
    , FFile(new QLabel(this))
    , FBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("TransferProgress"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FFile);
    layout->addWidget(FBar);
    FBar->setFixedWidth(160);
    FBar->setFormat(QStringLiteral("%v / %m"));
    hide();
}

void TransferProgress::begin(int plannedCommands)
{
    // Qt shows a range of 0 to 0 as an endless busy bar, so the maximum is at least 1.
    FBar->setRange(0, qMax(plannedCommands, 1));
    FBar->setValue(0);
    FFile->clear();
    setVisible(plannedCommands > 0);
}

void TransferProgress::advance(const QByteArray& fileName)
{
    FFile->setText(QString::fromLatin1(fileName));
    // More commands than planned stretch the bar rather than stall it.
    if (FBar->value() >= FBar->maximum())
        FBar->setMaximum(FBar->value() + 1);
    FBar->setValue(FBar->value() + 1);
}

void TransferProgress::end()
{
    // Only hides: the count stays readable through done until the next begin.
    hide();
}

int TransferProgress::done() const
{
    return FBar->value();
}
