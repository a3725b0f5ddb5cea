// The question before a write: the differences as listed, an empty side said first in bold,
// and Enter on the dialog as it opens answers "Отмена".
#include "ConfigDiff.h"
#include "WriteConfirmation.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Opens the confirmation dialog on hand-made differences and checks what it shows and how it
// closes. Each test builds its own dialog, finds the children by object name and compares their
// text or the dialog's result. The dialog is opened with show(), not exec(), so the test keeps
// control and can send the key or click itself.
class TestWriteConfirmation : public QObject {
    Q_OBJECT
private slots:
    void enterCancels();
    void emptySideInBold();
    void clickOnWriteAccepts();
};

void TestWriteConfirmation::enterCancels()
{
    ConfigDifferences differences;
    differences.lines << QStringLiteral("Резервуары, Р#1, Hmax: 2350 → 2400");
    WriteConfirmation dialog(differences);
    dialog.show();
    // Qt reports a focus widget only for an active window, so focusWidget() below could be null
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))->toPlainText(), differences.lines.first());
    // With no warnings the label must be absent, not merely empty.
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
    // An empty list of lines is shown as a fixed phrase, not as a blank box.
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("edDifferences"))->toPlainText(),
             QStringLiteral("нет различий"));
}

void TestWriteConfirmation::clickOnWriteAccepts()
{
    WriteConfirmation dialog(ConfigDifferences{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnWrite")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestWriteConfirmation)
#include "test_write_confirmation.moc"
