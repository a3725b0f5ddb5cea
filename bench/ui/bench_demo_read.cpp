// "Считать из контроллера" against the built-in demo controller, as a newcomer's first run
// does it: the time from the action to every page of the editor filled, at the demo
// controller's 9600 baud. Runs with Qt's test mode on, so the user's demo state is untouched.
//   QT_QPA_PLATFORM=offscreen bench_demo_read [RUNS]

#include "settings/AppPaths.h"
#include "sim/DemoController.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/RowTableModel.h"
#include "ui/main/MessageBoxPrompts.h"
#include "ui/main/TfmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A failed read is told on stderr and ends the runs.
class ReportingPrompts : public MessageBoxPrompts {
public:
    ReportingPrompts()
        : MessageBoxPrompts(nullptr, QString())
    {
    }
    void showFailure(const QString& text) override
    {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(text));
        failed = true;
    }
    bool failed = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QDir(AppPaths::demoState()).removeRecursively();
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    ReportingPrompts prompts;
    QTemporaryDir settings;
    TfmMain::Options options;
    options.settingsPath = settings.filePath(QStringLiteral("tolv_conf.ini"));
    options.startPort = TfmMain::StartPort::Demo;
    options.prompts = &prompts;
    TfmMain window(options);
    bool& failed = prompts.failed;
    window.show();
    QAction* read = window.findChild<QAction*>(QStringLiteral("acIcRead"));

    std::vector<double> seconds;
    for (int run = 0; run < runs && !failed; ++run) {
        QElapsedTimer clock;
        clock.start();
        read->trigger();
        QApplication::processEvents();
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        const bool filled = window.editor().tankTable()->rowCount() == 16
                            && !window.findChild<QLineEdit*>(QStringLiteral("eAzsInfoOrg"))->text().isEmpty();
        if (!filled) {
            std::fprintf(stderr, "the editor was not filled\n");
            failed = true;
        }
    }
    if (failed)
        return 1;
    std::sort(seconds.begin(), seconds.end());
    std::printf("read from the demo controller, editor filled (%d runs): min %.2f s, median %.2f s, max %.2f s\n", runs,
                seconds.front(), seconds[seconds.size() / 2], seconds.back());
    QDir(AppPaths::demoState()).removeRecursively();
    return 0;
}
