/*
 * Turns a set of differences into a modal question with a yes or no answer. The constructor stacks
 * warnings, check findings and the list of changes, leaving out the first two when they are empty,
 * and adds a second question when a finding is an error. Both buttons end in accept or reject, and
 * ask runs the dialog and turns that result into a bool.
 */
#include "ui/write/WriteConfirmation.h"

#include "config/ConfigDiff.h"
#include "ui/screen/ScreenFit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kSize(560, 360);
const QString ErrorColour = QStringLiteral("#800000");
const QString WarningColour = QStringLiteral("#7a5200");

} // namespace

WriteConfirmation::WriteConfirmation(const ConfigDifferences& differences, QWidget* parent)
    : QDialog(parent)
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
    if (!differences.checks.isEmpty()) {
        // Each line in its kind's colour: a warning among errors must not read as one.
        QStringList lines;
        // Findings go through StationChecks::lines one at a time, so that each text can be paired
        // with its colour; constFirst needs at least one line back. The text is escaped because
        // the label is rich text, where a "<" would be read as markup.
        for (const StationFinding& finding : differences.checks)
            lines << QStringLiteral("<span style=\"color:%1\">%2</span>")
                         .arg(finding.isError() ? ErrorColour : WarningColour,
                              StationChecks::lines({finding}).constFirst().toHtmlEscaped());
        auto* checks = new QLabel(lines.join(QStringLiteral("<br>")), this);
        checks->setObjectName(QStringLiteral("lblChecks"));
        checks->setTextFormat(Qt::RichText);
        checks->setWordWrap(true);
        layout->addWidget(checks);
    }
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
    if (StationChecks::hasErrors(differences.checks)) {
        auto* question = new QLabel(QStringLiteral("Записать, несмотря на это?"), this);
        question->setObjectName(QStringLiteral("lblQuestion"));
        QFont bold = question->font();
        bold.setBold(true);
        question->setFont(bold);
        layout->addWidget(question);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* write = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    write->setObjectName(QStringLiteral("btnWrite"));
    // With auto-default on, this button would become the default when it takes the focus, and
    // Enter would then write.
    write->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    cancel->setFocus();
    // On a screen with 1024x400 free, the room is 1008x336, so 560x360 becomes 560x336.
    ScreenFit::resizeWithin(this, kSize);
}

bool WriteConfirmation::ask(const ConfigDifferences& differences, QWidget* parent)
{
    // Escape or closing the window rejects the dialog, so both give false, as "Отмена" does.
    WriteConfirmation dialog(differences, parent);
    return dialog.exec() == QDialog::Accepted;
}
