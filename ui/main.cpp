// The program: the main window from start to end.

#include "TfmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TfmMain window;
    window.show();
    return app.exec();
}
