// Printing and PDF export from the window: the dialogs they open, and what lands on paper.
// What the sheet says is tested with the sheet; here, that both ways reach it.

#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/StationSeed.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserInput.h"
#include "ui/main/PrintStation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPrintStation : public QObject {
    Q_OBJECT

private:
    static QPushButton* saveButton(QFileDialog* dialog)
    {
        return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    }

    TTerminalConfig FConfig;
    TankTables FTables;
    QWidget FWindow;

private slots:
    void initTestCase()
    {
        // The file dialog's remembered folders stay the tests' own, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        ConfigImage::toConfig(StationSeed::configImage(), FConfig);
        FWindow.show();
    }

    // The name offered is the ".cfg" file's, beside it; the chosen file gets the sheet.
    void exportOffersTheFilesNameAndWritesThePdf()
    {
        QTemporaryDir dir;
        const QString cfg = dir.filePath(QStringLiteral("azs12.cfg"));
        writeFile(cfg, "<configure/>");
        QString offered;
        UserInput::whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            offered = dialog->selectedFiles().value(0);
            UserInput::click(saveButton(dialog));
        });
        exportStationPdf(&FWindow, FConfig, FTables, cfg);
        QCOMPARE(offered, dir.filePath(QStringLiteral("azs12.pdf")));
        const QByteArray pdf = readFile(offered);
        QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(20).constData());
    }

    // Beside a file of the test's own folder: a failure of the test leaves nothing in the home folder.
    void exportFailureIsShown()
    {
        QTemporaryDir dir;
        const QString cfg = dir.filePath(QStringLiteral("azs12.cfg"));
        writeFile(cfg, "<configure/>");
        const QString target = dir.filePath(QStringLiteral("нет такой папки/лист.pdf"));
        QString shown;
        UserInput::whenModal<QMessageBox>(this, [&](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        UserInput::whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            // Typed into the name field: selectFile() leaves the field alone once it has the focus,
            // which it gets when the window system activates the dialog, sooner or later.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
            UserInput::click(saveButton(dialog));
        });
        exportStationPdf(&FWindow, FConfig, FTables, cfg);
        // The folder as the dialog resolves it, which may go through a link.
        QTRY_VERIFY2(shown.startsWith(QStringLiteral("Не удалось сохранить PDF ")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("нет такой папки/лист.pdf")), qPrintable(shown));
        QVERIFY(!QFile::exists(target));
    }

    // The print dialog's printer, sent to a file here, gets the pages.
    void printGoesThroughThePrintDialog()
    {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("printed.pdf"));
        bool asked = false;
        UserInput::whenModal<QPrintDialog>(this, [&](QPrintDialog* dialog) {
            asked = true;
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(output);
            dialog->done(QDialog::Accepted);
        });
        printStation(&FWindow, FConfig, FTables, QStringLiteral("COM7"));
        QVERIFY(asked);
        QVERIFY(readFile(output).startsWith("%PDF-"));
    }

    void cancelledPrintPrintsNothing()
    {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("printed.pdf"));
        UserInput::whenModal<QPrintDialog>(this, [&](QPrintDialog* dialog) {
            dialog->printer()->setOutputFileName(output);
            dialog->reject();
        });
        printStation(&FWindow, FConfig, FTables, QStringLiteral("COM7"));
        QVERIFY(!QFile::exists(output));
    }
};

QTEST_MAIN(TestPrintStation)
#include "test_print_station.moc"
