#pragma once
// The settings pages of the editor (registration, modem, printer, WWW, host, users): their
// labels and controls, and the copying of each control to and from its record field.

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class TTerminalConfig;

class SettingsPages {
public:
    SettingsPages() = default;
    SettingsPages(const SettingsPages&) = delete;
    SettingsPages& operator=(const SettingsPages&) = delete;

    // Each page is made once, with its controls named as their record fields' editors.
    QWidget* createAzsInfoPage();
    QWidget* createModemPage();
    QWidget* createPrinterPage();
    QWidget* createWwwPage();
    QWidget* createHostPage();
    QWidget* createUsersPage();

    // Texts empty, numbers and choices without a value.
    void clear();
    void toControls(const TTerminalConfig& config);
    // A number or choice without a value leaves its field as it is.
    void toConfig(TTerminalConfig& config) const;

private:
    struct Binding {
        std::function<void()> clear;
        std::function<void(const TTerminalConfig&)> load;
        std::function<void(TTerminalConfig&)> store;
    };

    // The field takes as many characters as its record field keeps.
    template <typename Access>
    void addText(QWidget* page, int top, const QString& label, const QString& name, Access field, bool masked = false);
    // Numbers go through a member pointer: packed fields cannot be bound to references.
    template <typename Section, typename Record, typename T>
    void addNumber(QWidget* page, int top, const QString& label, const QString& name, Section section, T Record::*field,
                   int width);
    template <typename Section, typename Record, typename T>
    void addChoice(QWidget* page, int top, const QString& label, const QString& name, Section section, T Record::*field,
                   const class ChoiceList& choices);
    template <typename Section>
    void addPortDevice(QWidget* page, const QString& prefix, const QString& speedPrefix, Section device);

    QList<Binding> FBindings;
};

namespace SettingsLayout {
constexpr int LabelLeft = 8;
constexpr int LabelWidth = 90;
constexpr int ControlLeft = 104;
constexpr int TextWidth = 225;
constexpr int ChoiceWidth = 129;
constexpr int RowHeight = 21;
} // namespace SettingsLayout
