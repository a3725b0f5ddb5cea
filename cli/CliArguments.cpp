#include "CliArguments.h"

#include <QDir>

namespace {

bool takesValue(const QString& option)
{
    return option == QLatin1String("--port") || option == QLatin1String("--device") || option == QLatin1String("-o")
           || option == QLatin1String("--output") || option == QLatin1String("--timeout");
}

int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1)
        throw UsageError(QStringLiteral("--port ждёт номер порта (1 для COM1), а не \"%1\"").arg(text));
    return port;
}

int milliseconds(const QString& text)
{
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || ms < 1)
        throw UsageError(QStringLiteral("--timeout ждёт число миллисекунд, а не \"%1\"").arg(text));
    return ms;
}

} // namespace

CliArguments CliArguments::parse(const QStringList& arguments)
{
    CliArguments result;
    QStringList positional;
    QString output;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments.at(i);
        QString value;
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        if (option.startsWith(QLatin1String("--")) && equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
        } else if (takesValue(option)) {
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1 без значения").arg(option));
            value = arguments.at(++i);
        }
        if (option == QLatin1String("-h") || option == QLatin1String("--help") || option == QLatin1String("help"))
            return CliArguments{};
        if (option == QLatin1String("--port"))
            result.port = portNumber(value);
        else if (option == QLatin1String("--device"))
            result.device = value;
#ifndef Q_OS_WIN
        else if (option == QLatin1String("--demo"))
            result.demo = true;
#endif
        else if (option == QLatin1String("--timeout"))
            result.timeoutMs = milliseconds(value);
        else if (option == QLatin1String("-o") || option == QLatin1String("--output"))
            output = value;
        else if (option == QLatin1String("--dry-run"))
            result.dryRun = true;
        else if (option == QLatin1String("--no-backup"))
            result.noBackup = true;
        else if (option == QLatin1String("--no-verify"))
            result.verify = false;
        else if (option == QLatin1String("--force"))
            result.force = true;
        else if (option.startsWith(QLatin1Char('-')) && option.size() > 1)
            throw UsageError(QStringLiteral("неизвестный параметр %1").arg(option));
        else
            positional.append(option);
    }

    if (positional.isEmpty())
        throw UsageError(QStringLiteral("не указана команда: read, write, show, diff или report"));
    const QString command = positional.takeFirst();
    if (command == QLatin1String("read"))
        result.command = Command::Read;
    else if (command == QLatin1String("write"))
        result.command = Command::Write;
    else if (command == QLatin1String("show"))
        result.command = Command::Show;
    else if (command == QLatin1String("diff"))
        result.command = Command::Diff;
    else if (command == QLatin1String("report"))
        result.command = Command::Report;
    else
        throw UsageError(QStringLiteral("неизвестная команда \"%1\"").arg(command));

    if (result.force && result.command != Command::Write)
        throw UsageError(QStringLiteral("--force относится только к команде write"));
    if (int(result.port != 0) + int(!result.device.isEmpty()) + int(result.demo) > 1)
        throw UsageError(QStringLiteral("--port, --device и --demo вместе не указываются"));
    if (!result.verify && result.command != Command::Write)
        throw UsageError(QStringLiteral("--no-verify относится только к команде write"));
    if ((result.dryRun || result.noBackup) && result.command != Command::Write)
        throw UsageError(QStringLiteral("--dry-run и --no-backup относятся только к команде write"));
    if (result.command == Command::Read) {
        if (output.isEmpty())
            throw UsageError(QStringLiteral("read: не указан файл -o ФАЙЛ.cfg"));
        if (!positional.isEmpty())
            throw UsageError(QStringLiteral("read: лишний аргумент \"%1\"").arg(positional.first()));
        result.file = output;
        return result;
    }
    if (!output.isEmpty() && result.command != Command::Report)
        throw UsageError(QStringLiteral("-o относится только к командам read и report"));
    if (result.command == Command::Diff) {
        if (positional.isEmpty() || positional.size() > 2)
            throw UsageError(positional.isEmpty() ? QStringLiteral("diff: не указан файл .cfg")
                                                  : QStringLiteral("diff: лишний аргумент \"%1\"").arg(positional.at(2)));
        const bool controller = result.port != 0 || !result.device.isEmpty() || result.demo;
        if (positional.size() == 2 && (controller || result.timeoutMs))
            throw UsageError(
                QStringLiteral("diff двух файлов не обращается к контроллеру: --port, --device, --demo и --timeout не нужны"));
        result.file = positional.at(0);
        result.secondFile = positional.value(1);
        return result;
    }
    if (positional.size() != 1)
        throw UsageError(positional.isEmpty() ? QStringLiteral("%1: не указан файл .cfg").arg(command)
                                              : QStringLiteral("%1: лишний аргумент \"%2\"").arg(command, positional.at(1)));
    const bool fileOnly = result.command == Command::Show || result.command == Command::Report;
    if (fileOnly && (result.port != 0 || !result.device.isEmpty() || result.demo || result.timeoutMs))
        throw UsageError(QStringLiteral("%1 не обращается к контроллеру: --port, --device, --demo и --timeout не нужны")
                             .arg(command));
    if (result.command == Command::Report && output.isEmpty())
        throw UsageError(QStringLiteral("report: не указан файл -o ФАЙЛ.pdf"));
    result.file = positional.first();
    result.reportFile = output;
    return result;
}

QString CliArguments::helpText(const QString& settingsPath)
{
#ifndef Q_OS_WIN
    const QString line = QStringLiteral("[--port N | --device ПУТЬ | --demo]");
    const QString demo = QStringLiteral(
        "  --demo         Встроенный демо-контроллер вместо линии: станция-пример,\n"
        "                 работающая со скоростью 9600 бод, с тем же состоянием, что\n"
        "                 у демо-контроллера окна (записанное в него сохраняется).\n");
#else
    const QString line = QStringLiteral("[--port N | --device ПУТЬ]");
    const QString demo;
#endif
    return QStringLiteral(
        "tolv-conf-cli — конфигурация контроллера АЗС из командной строки.\n"
        "Те же чтение, запись и файлы \".cfg\", что и в окне tolv-conf, без окна.\n"
        "\n"
        "Использование:\n"
        "  tolv-conf-cli read  %1 [--timeout МС] -o ФАЙЛ.cfg\n"
        "  tolv-conf-cli write ФАЙЛ.cfg %1 [--timeout МС] [--no-verify]\n"
        "                      [--force] [--dry-run] [--no-backup]\n"
        "  tolv-conf-cli show  ФАЙЛ.cfg\n"
        "  tolv-conf-cli diff  A.cfg B.cfg\n"
        "  tolv-conf-cli diff  ФАЙЛ.cfg %1 [--timeout МС]\n"
        "  tolv-conf-cli report ФАЙЛ.cfg -o ЛИСТ.pdf\n"
        "  tolv-conf-cli --help\n"
        "\n"
        "Команды:\n"
        "  read   Считывает из контроллера конфигурацию и градуировочные таблицы всех\n"
        "         активных резервуаров и сохраняет их в ФАЙЛ.cfg — тот же файл, что дают\n"
        "         в окне \"Считать из контроллера\" и затем сохранение. Существующий файл\n"
        "         заменяется; при ошибке он остаётся прежним.\n"
        "  write  Загружает ФАЙЛ.cfg и записывает в контроллер конфигурацию, команду\n"
        "         \"reload\", затем таблицы, которые есть в файле, — те же команды в том же\n"
        "         порядке, что и загрузка файла в окне и \"Загрузить в контроллер\".\n"
        "         Сначала считывает то, что запись заменит, сохраняет это в папку\n"
        "         резервных копий (строка \"Резервная копия: ПУТЬ\" в потоке ошибок)\n"
        "         и печатает в поток ошибок, что запись изменит.\n"
        "         Каждый записанный файл читается обратно и сравнивается с записанным;\n"
        "         несовпавшие блоки пишутся ещё раз, и если они снова не совпали, запись\n"
        "         прекращается (после конфигурации — без \"reload\").\n"
        "         --no-verify  пропускает эту проверку;\n"
        "         --dry-run    только напечатать различия (в стандартный вывод),\n"
        "                      ничего не записывая;\n"
        "         --no-backup  не сохранять резервную копию.\n"
        "         Файл, значения которого не помещаются в свои поля (или таблицы\n"
        "         которого имеют пропуски), не записывается: ошибки выводятся в поток\n"
        "         ошибок; --force записывает его как есть (лишние старшие биты отброшены).\n"
        "  show   Печатает содержимое ФАЙЛ.cfg: регистрационные данные, виды топлива,\n"
        "         резервуары с их топливом, ТРК с пистолетами, модем, принтер, WWW, хост.\n"
        "         Пароли скрыты. Тексты переводятся из Windows-1251 в кодировку терминала.\n"
        "         Значения, не поместившиеся в свои поля, перечисляются в потоке ошибок.\n"
        "  diff   Печатает различия между A.cfg и B.cfg, или между ФАЙЛ.cfg и\n"
        "         контроллером, по строке на различие, теми же словами, что окно\n"
        "         перед записью. Код завершения: 0 — различий нет, 1 — есть, 2 — ошибка.\n"
        "  report Записывает лист станции ФАЙЛ.cfg в ЛИСТ.pdf (A4) — тот же, что печатает\n"
        "         окно: регистрационные данные, топливо, резервуары, ТРК, настройки (пароли\n"
        "         скрыты) и градуировочная таблица каждого активного резервуара с кривой,\n"
        "         дата и имя файла.\n"
        "\n"
        "Порт (линия 9600 8N1):\n"
        "  --port N       Порт COMN, как в окне \"Связь\": устройство берётся из раздела\n"
        "                 [ports] файла настроек окна (строки вида COM1=/dev/ttyUSB0), иначе\n"
        "                 COM1-32 = /dev/ttyS0-31, COM33-64 = /dev/ttyUSB0-31,\n"
        "                 COM65-96 = /dev/ttyACM0-31.\n"
        "  --device ПУТЬ  Устройство напрямую, например /dev/ttyUSB0.\n"
        "%2"
        "  --timeout МС   Молчание контроллера, после которого команда не удалась\n"
        "                 (\"Таймаут\"); по умолчанию 10000.\n"
        "  Без них — порт \"port\" раздела [conn] файла настроек (по умолчанию 1;\n"
        "  \"port=demo\" — демо-контроллер).\n"
        "  Файл настроек тот же, что у окна: tolv_conf.ini рядом с программой tolv_conf,\n"
        "  если он там есть, иначе ~/.config/tolv-conf/tolv_conf.ini. Сейчас это\n"
        "    %3\n"
        "  Его \"legacy_oper_psw\" даёт пароль оператора файлам старого формата.\n"
        "\n"
        "Вывод:\n"
        "  Стандартный вывод несёт только запрошенные данные (show, diff, write --dry-run).\n"
        "  Ход обмена — число выполненных команд из общего числа — выводится в\n"
        "  стандартный поток ошибок.\n"
        "  Ошибка — строка в потоке ошибок с тем же текстом, что показывает окно\n"
        "  (\"Таймаут\", \"Порт закрыт\", ошибка порта, ошибка файла); у записи за ней\n"
        "  следует строка о том, что дошло до контроллера и что он теперь хранит.\n"
        "  Ctrl-C (и сигналы SIGTERM, SIGHUP) прерывает текущую команду сразу и сообщает,\n"
        "  что успело записаться.\n"
        "\n"
        "Код завершения:\n"
        "  0    успешно (diff: различий нет)\n"
        "  1    ошибка обмена с контроллером или файла (diff: различия есть)\n"
        "  2    неверная командная строка (diff: и любая ошибка)\n"
        "  130  прервано Ctrl-C, SIGTERM или SIGHUP\n")
        .arg(line, demo, QDir::toNativeSeparators(settingsPath));
}
