// The question before a write: the differences as listed, an empty side said first in bold,
// and Enter on the dialog as it opens answers "Отмена".
#include "config/ConfigDiff.h"
#include "ui/write/WriteConfirmation.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

// Checks how the content of ConfigDifferences shapes the confirmation dialog: lines fill the list,
// warnings add a bold label, and checks add a coloured text and, for an error, one more question.
// Tests fill just the parts they need, so the absence of the other labels can be checked too. The
// result is read after a simulated key or click on a dialog opened with show(), which leaves the
// test in control.
class TestWriteConfirmation : public QObject {
    Q_OBJECT
private slots:
    void enterCancels();
    void emptySideInBold();
    void clickOnWriteAccepts();
    void checkErrorsAskAgain_data();
    void checkErrorsAskAgain();
};

void TestWriteConfirmation::enterCancels()
{
    ConfigDifferences differences;
    differences.lines << QStringLiteral("Резервуары, Р#1, Hmax: 2350 → 2400");
    WriteConfirmation dialog(differences);
    dialog.show();
    // The keyboard focus is known only once the window is active, and the key press below goes to
    // whichever widget has it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))->toPlainText(),
             differences.lines.first());
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("lblWarning")));
    QWidget* focused = QApplication::focusWidget();
    QCOMPARE(focused, dialog.findChild<QPushButton*>(QStringLiteral("btnCancel")));
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void TestWriteConfirmation::emptySideInBold()
{
    ConfigDifferences differences;
    differences.warnings << QStringLiteral("Конфигурация в редакторе пуста");
    WriteConfirmation dialog(differences);
    auto* warning = dialog.findChild<QLabel*>(QStringLiteral("lblWarning"));
    QVERIFY(warning);
    QCOMPARE(warning->text(), differences.warnings.first());
    QVERIFY(warning->font().bold());
    // Nothing was put into lines, so the box must say so in words even though a warning is
    // present.
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))->toPlainText(),
             QStringLiteral("нет различий"));
}

void TestWriteConfirmation::clickOnWriteAccepts()
{
    WriteConfirmation dialog(ConfigDifferences {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnWrite")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Each row pairs a finding's kind with whether the extra question is expected: an error asks, a
// warning alone does not.
void TestWriteConfirmation::checkErrorsAskAgain_data()
{
    // The kind travels as an int, so the column needs no meta type for the enum; the test casts it
    // back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("asked");
    QTest::newRow("error") << int(StationFinding::Kind::Error) << true;
    QTest::newRow("warning only") << int(StationFinding::Kind::Warning) << false;
}

void TestWriteConfirmation::checkErrorsAskAgain()
{
    QFETCH(int, kind);
    QFETCH(bool, asked);
    ConfigDifferences differences;
    differences.lines << QStringLiteral("Резервуары, Р#1, Hmin: 100 → 5000");
    StationFinding finding;
    finding.kind = StationFinding::Kind(kind);
    finding.text = QStringLiteral("Резервуары, Р#1, Hmin: 5000 мм не меньше Hmax 2500 мм");
    differences.checks << finding;
    WriteConfirmation dialog(differences);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Shown as rich text, each line in its kind's colour: dark red for errors only.
    const QString shown = dialog.findChild<QLabel*>(QStringLiteral("lblChecks"))->text();
    // The label holds markup, so it is turned into plain text before the finding's words are
    // looked for at its end.
    QVERIFY(QTextDocumentFragment::fromHtml(shown).toPlainText().endsWith(finding.text));
    QCOMPARE(shown.contains(QLatin1String("#800000")), asked);
    auto* question = dialog.findChild<QLabel*>(QStringLiteral("lblQuestion"));
    // For a warning the question label must not exist at all, which is why its text is compared
    // only under the null check.
    QCOMPARE(question != nullptr, asked);
    if (question)
        QCOMPARE(question->text(), QStringLiteral("Записать, несмотря на это?"));
    // Enter goes to the widget focused on opening and must reject in both rows, so an error's
    // question does not change the default answer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestWriteConfirmation)
#include "test_write_confirmation.moc"
