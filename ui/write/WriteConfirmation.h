#pragma once
// The question before a write: what the station checks find, what will change on the
// controller, and "Записать" or "Отмена", with "Отмена" the default so that Enter sends
// nothing; errors of the checks ask "Записать, несмотря на это?".

#include <QDialog>

struct ConfigDifferences;

class WriteConfirmation : public QDialog {
    Q_OBJECT
public:
    WriteConfirmation(const ConfigDifferences& differences, QWidget* parent = nullptr);

    // True when the user chose "Записать".
    static bool ask(const ConfigDifferences& differences, QWidget* parent);
};
