/*
 * Builds a modal question from the differences: warnings in bold on top, the changed lines in a
 * read-only list, then the two buttons. ask runs it and reduces the result to a bool. Only the
 * write button accepts; the cancel button, Escape and closing the window all come back as false.
 */
#include "WriteConfirmation.h"

#include "ConfigDiff.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kSize(560, 360);

} // namespace

WriteConfirmation::WriteConfirmation(const ConfigDifferences& differences, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WriteConfirmation"));
    setWindowTitle(QStringLiteral("Запись в контроллер"));
    auto* layout = new QVBoxLayout(this);

    if (!differences.warnings.isEmpty()) {
        auto* warning = new QLabel(differences.warnings.join(QLatin1Char('\n')), this);
        warning->setObjectName(QStringLiteral("lblWarning"));
        QFont bold = warning->font();
        bold.setBold(true);
        warning->setFont(bold);
        layout->addWidget(warning);
    }
    // Having no differences changes only the texts; the write button stays available and ask can
    // still return true.
    auto* intro = new QLabel(differences.none() ? QStringLiteral("Запись ничего не изменит в контроллере:")
                                                : QStringLiteral("Запись изменит в контроллере:"),
                             this);
    layout->addWidget(intro);
    auto* list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("edDifferences"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setPlainText(differences.none() ? QStringLiteral("нет различий") : differences.lines.join(QLatin1Char('\n')));
    layout->addWidget(list, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* write = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    write->setObjectName(QStringLiteral("btnWrite"));
    // Push buttons in a dialog are auto-default, so focus alone would make this one the button
    // that Enter presses.
    write->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // An explicit default also keeps the button box from promoting its first accepting button when
    // the dialog is shown.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // With the focus here as well, Space refuses just as Enter does.
    cancel->setFocus();
    resize(kSize);
}

bool WriteConfirmation::ask(const ConfigDifferences& differences, QWidget* parent)
{
    WriteConfirmation dialog(differences, parent);
    return dialog.exec() == QDialog::Accepted;
}
