/*
 * Builds the settings pages from rows of label and control, and ties each control to one field of
 * the terminal record. Every row added appends a binding of three functions: empty the control,
 * load it from a record, store it into one. clear(), toControls() and toConfig() just run these
 * over the pages created so far. The bindings hold plain pointers to the controls, so the pages
 * must still exist when those methods are called.
 */
#include "ui/editor/SettingsPages.h"

#include "base/LowBits.h"
#include "base/WindowsText.h"
#include "config/ChoiceList.h"
#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"
#include "ui/editor/FieldInput.h"
#include "ui/editor/SettingsControls.h"

#include <QLabel>

#include <limits>
#include <type_traits>
#include <utility>

using namespace SettingsLayout;
namespace Titles = ConfigTitles;

namespace {

// The page has no parent, so the caller has to give it one or delete it.
QWidget* newPage(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

// The label is the control's buddy, and its title the control's name for a screen reader.
void addLabel(QWidget* page, int top, const QString& title, QWidget* control)
{
    const QString text = title + QLatin1Char(':');
    auto* label = new QLabel(text, page);
    // A font wider than the one the layout was drawn for may use the gap before the control,
    // and beyond that gets smaller, so that no label is cut.
    constexpr int Room = ControlLeft - LabelLeft - 1;
    // The font shrinks in half-point steps, from 9 to 8.5 to 8, until the text fits the 95 pixels
    // of Room or the size is down to 6. A font set in pixels reports a point size of -1, so the
    // loop leaves it alone.
    constexpr qreal SmallestPoints = 6;
    QFont font = label->font();
    while (QFontMetrics(font).horizontalAdvance(text) > Room && font.pointSizeF() > SmallestPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    // Set only when changed, so that other labels go on following the page's font.
    if (font != label->font())
        label->setFont(font);
    // A text 70 pixels wide gets the usual 90, one of 92 gets 93, and the upper bound of 96 ends
    // the label exactly where the control begins, at 104.
    const int needed = QFontMetrics(font).horizontalAdvance(text) + 1;
    label->setGeometry(LabelLeft, top, qBound(LabelWidth, needed, Room + 1), RowHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBuddy(control);
    control->setAccessibleName(title);
}

// Sections of the record, for a const record and a writable one alike.
const auto modem = [](auto& config) -> auto&
{
    // The auto& result keeps the constness of the argument: loading gets a const section, storing
    // a writable one. A by-value result would make storing change a copy.
    return config.modem;
};
const auto www = [](auto& config) -> auto&
{
    return config.www;
};

// The object name matters beyond styling or lookup from outside: addUnit() finds the control by
// it.
void place(QWidget* control, const QString& name, int top, int width)
{
    control->setObjectName(name);
    control->setGeometry(ControlLeft, top, width, RowHeight);
}

// The unit to the right of a control; screen readers get it as the control's description.
void addUnit(QWidget* page, const QString& controlName, const QString& unit)
{
    // The control must already be on the page under this name, as the pointer is used unchecked.
    // Its geometry must be set too, since the unit is placed from it: a choice 129 wide at 104 has
    // its right edge at 232, so the unit starts at 238.
    auto* control = page->findChild<QWidget*>(controlName);
    auto* label = new QLabel(unit, page);
    label->setGeometry(control->geometry().right() + 6, control->y(), label->sizeHint().width(), RowHeight);
    control->setAccessibleDescription(unit);
}

} // namespace

template <typename Access>
void SettingsPages::addText(QWidget* page, int top, const QString& label, const QString& name, Access field,
                            bool masked)
{
    using Text = std::remove_reference_t<decltype(field(std::declval<TTerminalConfig&>()))>;
    // The accessor is called only inside decltype above, to learn the field's type; its Capacity
    // then limits the input, so that the text fits when stored. Windows-1251 takes one byte per
    // character, so characters and bytes count the same.
    auto* edit = new QLineEdit(page);
    addLabel(page, top, label, edit);
    place(edit, name, top, TextWidth);
    limitToWindows1251(edit, Text::Capacity);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    // Text is stored without a condition: an empty edit empties the field, while numbers and
    // choices without a value leave theirs alone.
    FBindings.append({[edit] { edit->clear(); },
                      [edit, field](const TTerminalConfig& config) {
                          edit->setText(fromWindows1251(TTerminalConfig::GetShortString(field(config))));
                      },
                      [edit, field](TTerminalConfig& config) {
                          TTerminalConfig::SetShortString(toWindows1251(edit->text()), field(config));
                      }});
}

template <typename Section, typename Record, typename T>
void SettingsPages::addNumber(QWidget* page, int top, const QString& label, const QString& name, Section section,
                              T Record::*field, int width)
{
    // The range comes from the field's own type, so an unsigned 8-bit field offers 0 to 255. The
    // plain T cast in the store function relies on this limit; widening the range here would need
    // a different conversion there.
    auto* edit = new NumberEdit(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), page);
    addLabel(page, top, label, edit);
    place(edit, name, top, width);
    FBindings.append({[edit] { edit->clear(); },
                      [edit, section, field](const TTerminalConfig& config) {
                          edit->setValue(qint64(fieldValue(section(config), field)));
                      },
                      [edit, section, field](TTerminalConfig& config) {
                          if (const auto number = edit->value())
                              setFieldValue(section(config), field, T(*number));
                      }});
}

template <typename Section, typename Record, typename T>
void SettingsPages::addChoice(QWidget* page, int top, const QString& label, const QString& name, Section section,
                              T Record::*field, const ChoiceList& choices)
{
    auto* box = new ChoiceBox(choices, page);
    addLabel(page, top, label, box);
    place(box, name, top, ChoiceWidth);
    // Keys are 64-bit, so storing keeps the low bits that fit the field: a key of -1 goes into an
    // unsigned 8-bit field as 255. A loaded value without a key shows as no choice but is still
    // returned by the box, so saving writes it back unchanged.
    FBindings.append({[box] { box->clearValue(); },
                      [box, section, field](const TTerminalConfig& config) {
                          box->setValue(qint64(fieldValue(section(config), field)));
                      },
                      [box, section, field](TTerminalConfig& config) {
                          if (const auto key = box->value())
                              setFieldValue(section(config), field, lowBits<T>(*key));
                      }});
}

// The printer and the host share a record layout and a page layout.
template <typename Section>
void SettingsPages::addPortDevice(QWidget* page, const QString& prefix, const QString& speedPrefix, Section device)
{
    // Two prefixes are needed because the control names differ within one page: "ePrinter" gives
    // ePrinterPort, while "cbPrinter" gives cbPrinterBr. The device accessor picks the section,
    // and the member pointers are the same for both devices.
    addChoice(page, 8, Titles::State, prefix + QStringLiteral("Active"), device, &TPortDeviceRec::active,
              Choices::onOff());
    addChoice(page, 40, Titles::Port, prefix + QStringLiteral("Port"), device, &TPortDeviceRec::port, Choices::ports());
    addChoice(page, 64, Titles::Speed, speedPrefix + QStringLiteral("Br"), device, &TPortDeviceRec::baudrate,
              Choices::lineSpeeds());
    // Comes after the speed row, whose control it looks up by name.
    addUnit(page, speedPrefix + QStringLiteral("Br"), Titles::Baud);
    addChoice(page, 88, Titles::Parity, speedPrefix + QStringLiteral("Parity"), device, &TPortDeviceRec::parity,
              Choices::parity());
    addChoice(page, 112, Titles::StopBits, speedPrefix + QStringLiteral("StopBits"), device, &TPortDeviceRec::stopbits,
              Choices::stopBits());
    addNumber(page, 136, Titles::Timeout, prefix + QStringLiteral("Timeout"), device, &TPortDeviceRec::timeout,
              ChoiceWidth);
    addNumber(page, 176, Titles::Address, prefix + QStringLiteral("Adr"), device, &TPortDeviceRec::adr, ChoiceWidth);
}

QWidget* SettingsPages::createAzsInfoPage()
{
    QWidget* page = newPage(QStringLiteral("tsAzsInfo"));
    // Text accessors are generic lambdas, as each is called with a const record when loading and a
    // writable one when storing. They return the field itself, where numbers and choices take a
    // section and a member pointer.
    addText(
        page, 12, Titles::Organization, QStringLiteral("eAzsInfoOrg"),
        [](auto& c) -> auto& { return c.azsinfo.organization; });
    addText(
        page, 36, Titles::StationName, QStringLiteral("eAzsInfoAzs"), [](auto& c) -> auto& { return c.azsinfo.name; });
    addText(
        page, 60, Titles::Address, QStringLiteral("eAzsInfoAddress"),
        [](auto& c) -> auto& { return c.azsinfo.address; });
    return page;
}

QWidget* SettingsPages::createModemPage()
{
    QWidget* page = newPage(QStringLiteral("tsModem"));
    addChoice(page, 8, Titles::State, QStringLiteral("eModemActive"), modem, &TModemRec::active, Choices::onOff());
    addChoice(page, 32, Titles::Port, QStringLiteral("eModemPort"), modem, &TModemRec::port, Choices::ports());
    // Reaches through c.modem directly; the shared modem accessor above stops at the section and
    // serves the choices.
    addText(
        page, 60, Titles::Apn, QStringLiteral("eModemAPN"), [](auto& c) -> auto& { return c.modem.apn; });
    addText(
        page, 84, Titles::Cusd, QStringLiteral("eModemCusd"), [](auto& c) -> auto& { return c.modem.cusd; });
    addText(
        page, 108, Titles::AdminTel, QStringLiteral("eModemAdminTel"),
        [](auto& c) -> auto& { return c.modem.admin_tel; });
    return page;
}

QWidget* SettingsPages::createPrinterPage()
{
    QWidget* page = newPage(QStringLiteral("TabSheet1"));
    // Each device has its own lambda type, so addPortDevice() is instantiated once for the printer
    // and once for the host.
    addPortDevice(
        page, QStringLiteral("ePrinter"), QStringLiteral("cbPrinter"), [](auto& c) -> auto& { return c.printer; });
    return page;
}

QWidget* SettingsPages::createWwwPage()
{
    QWidget* page = newPage(QStringLiteral("tsWWW"));
    addChoice(page, 8, Titles::State, QStringLiteral("eWwwActive"), www, &TWwwRec::active, Choices::onOff());
    addText(
        page, 36, Titles::Server, QStringLiteral("eWWWServer"), [](auto& c) -> auto& { return c.www.server; });
    addNumber(page, 60, Titles::Port, QStringLiteral("eWWWPort"), www, &TWwwRec::port, TextWidth);
    addText(
        page, 84, Titles::Directory, QStringLiteral("eWWWDir"), [](auto& c) -> auto& { return c.www.dir; });
    // As wide as the text fields to line up with them, which puts the unit at 334.
    addNumber(page, 108, Titles::SyncPeriod, QStringLiteral("eWWWSyncTime"), www, &TWwwRec::sync_time, TextWidth);
    addUnit(page, QStringLiteral("eWWWSyncTime"), Titles::Minutes);
    return page;
}

QWidget* SettingsPages::createHostPage()
{
    QWidget* page = newPage(QStringLiteral("tsHost"));
    addPortDevice(
        page, QStringLiteral("eHost"), QStringLiteral("cbHost"), [](auto& c) -> auto& { return c.host; });
    return page;
}

QWidget* SettingsPages::createUsersPage()
{
    QWidget* page = newPage(QStringLiteral("tsUsers"));
    // The last argument masks what is typed on screen; loading and storing work as for other
    // texts.
    addText(
        page, 12, Titles::AdminPassword, QStringLiteral("eUsersAdmin"),
        [](auto& c) -> auto& { return c.users.admin_psw; }, true);
    addText(
        page, 36, Titles::OperatorPassword, QStringLiteral("eUsersOper"),
        [](auto& c) -> auto& { return c.users.oper_psw; }, true);
    return page;
}

// Touches controls only, no record. Calling toConfig() right after it would empty the text fields
// of the record and leave its numbers and choices as they were.
void SettingsPages::clear()
{
    for (const Binding& binding : FBindings)
        binding.clear();
}

void SettingsPages::toControls(const TTerminalConfig& config)
{
    for (const Binding& binding : FBindings)
        binding.load(config);
}

// Writes into the record it is given, so fields that have no control keep their contents. Pass a
// record already filled, not a blank one, if those are to survive.
void SettingsPages::toConfig(TTerminalConfig& config) const
{
    for (const Binding& binding : FBindings)
        binding.store(config);
}
