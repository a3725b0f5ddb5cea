/*
 * Offers three help dialogs as actions that the window also receives, so their shortcuts work
 * there. The manual and the table of keys are built anew at each call and shown by showInDialog,
 * which blocks until the dialog is closed. The about box uses QMessageBox directly.
 */
#include "ui/main/HelpActions.h"

#include "ui/main/MainWindowParts.h"
#include "ui/screen/ScreenFit.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr QSize kManualSize(720, 560);
constexpr QSize kKeysSize(520, 420);

// A dialog with the one view given, closed by "Закрыть".
void showInDialog(QWidget* parent, const char* name, const QString& title, QWidget* view, QSize size)
{
    QDialog dialog(parent);
    dialog.setObjectName(QLatin1String(name));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    // The callers create the view without a parent; from here the dialog on the stack owns it and
    // deletes it on return.
    view->setParent(&dialog);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    ScreenFit::resizeWithin(&dialog, size);
    dialog.exec();
}

// The user's guide in Russian, the one the package ships too; pictures, which live beside it
// only in the source tree, are left out.
QString manualText()
{
    QFile file(QStringLiteral(":/doc/guide.md"));
    // The returned sentence is shown in place of the guide, so the dialog opens either way.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Руководство не найдено в программе.");
    QString text = QString::fromUtf8(file.readAll());
    // With MultilineOption ^ matches at each line start, so a line such as "![Окно](main.png)"
    // goes together with its line break. A picture in the middle of a line stays, as does one on a
    // last line with no break after it.
    text.remove(QRegularExpression(QStringLiteral("^!\\[[^\\n]*\\n"), QRegularExpression::MultilineOption));
    return text;
}

} // namespace

HelpActions::HelpActions(QWidget* window)
    : QObject(window)
    , FWindow(window)
    , FManual(MainWindowParts::newAction(this, "acManual", QStringLiteral("Руководство"), nullptr,
                                         MainWindowParts::standardKeys(QKeySequence::HelpContents, Qt::Key_F1)))
    , FKeys(MainWindowParts::newAction(this, "acKeys", QStringLiteral("Сочетания клавиш"), nullptr,
                                       QKeySequence(Qt::CTRL | Qt::Key_F1)))
    , FAbout(MainWindowParts::newAction(this, "acAbout", QStringLiteral("О программе"), nullptr))
{
    // Window-wide: F1 from any field of the window.
    for (QAction* action : actions())
        window->addAction(action);
    connect(FManual, &QAction::triggered, this, &HelpActions::showManual);
    connect(FKeys, &QAction::triggered, this, &HelpActions::showKeys);
    connect(FAbout, &QAction::triggered, this, &HelpActions::showAbout);
}

void HelpActions::showManual()
{
    auto* view = new QTextBrowser;
    view->setObjectName(QStringLiteral("tbManual"));
    view->setOpenExternalLinks(true);
    view->setMarkdown(manualText());
    showInDialog(FWindow, "fmManual", QStringLiteral("Руководство"), view, kManualSize);
}

void HelpActions::showKeys()
{
    auto* table = new QTableWidget(0, 2);
    table->setObjectName(QStringLiteral("grKeys"));
    table->setHorizontalHeaderLabels({QStringLiteral("Действие"), QStringLiteral("Клавиши")});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The search covers the whole object tree under the window, and actions without a shortcut are
    // skipped.
    for (const QAction* action : FWindow->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty())
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        // text() returns a copy, so removing the mnemonic marks leaves the action itself
        // unchanged.
        table->setItem(row, 0, new QTableWidgetItem(action->text().remove(QLatin1Char('&'))));
        table->setItem(row, 1, new QTableWidgetItem(action->shortcut().toString(QKeySequence::NativeText)));
    }
    // Sorted once after filling, so the two cells of a row are set while its number still holds.
    table->sortItems(0);
    showInDialog(FWindow, "fmKeys", QStringLiteral("Сочетания клавиш"), table, kKeysSize);
}

void HelpActions::showAbout()
{
    // qVersion gives the Qt library running now, QT_VERSION_STR the one compiled against; the two
    // may differ.
    QMessageBox::about(FWindow, QStringLiteral("О программе"),
                       QStringLiteral("<p><b>tolv-conf</b> — конфигуратор контроллера АЗС</p>"
                                      "<p>Версия %1<br>Qt %2 (собрана с Qt %3)</p>")
                           .arg(QLatin1String(TOLV_VERSION), QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR)));
}
