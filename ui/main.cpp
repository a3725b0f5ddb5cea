// The program: the main window from start to end.

#include "QtTranslations.h"
#include "TfmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    installQtTranslations(app);
    TfmMain window;
    window.show();
    return app.exec();
}
