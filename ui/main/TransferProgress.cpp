#include "ui/main/TransferProgress.h"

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

void TransferProgress::report(const Station::Progress& progress)
{
    FFile->setText(progress.phase);
    FBar->setRange(0, qMax(progress.total, 1));
    FBar->setValue(progress.done);
    setVisible(progress.total > 0);
}

void TransferProgress::end()
{
    hide();
}

int TransferProgress::done() const
{
    return FBar->value();
}
