/*
 * Turns the words of the command line into one filled CliArguments, or throws UsageError with the
 * text for the user. fromArgv decodes the raw arguments, and parse walks the resulting list once,
 * putting option values into the result and the other words into a list whose first entry is the
 * command. Only then are the combinations checked, because options may stand before the command
 * they belong to. These checks tell a given option by its field having left its default, so the
 * small converters refuse values that would look like "not given". The table command, and the
 * history and archive pair, finish in functions of their own, and helpText describes the same
 * grammar to the user.
 */
#include "cli/CliArguments.h"

#include "base/Failure.h"
#include "terminal/LineAddress.h"

#include <QDir>
#include <QFile>

namespace {

// Tells parse whether to take the next argument as the value when the option came without "=". An
// option that parse handles with a value but that is absent here would get an empty value, and the
// word after it would be taken for the command or a file name.
bool takesValue(const QString& option)
{
    return option == QLatin1String("--port") || option == QLatin1String("--device") || option == QLatin1String("-o")
           || option == QLatin1String("--output") || option == QLatin1String("--timeout")
           || option == QLatin1String("--tank") || option == QLatin1String("--factor");
}

// Asked only for the "--name=value" form. Without it "--no-verify=0" would lose its value silently
// and still switch the check off.
bool isFlag(const QString& option)
{
    static const QStringList flags {QStringLiteral("--demo"),      QStringLiteral("--dry-run"),
                                    QStringLiteral("--no-backup"), QStringLiteral("--no-verify"),
                                    QStringLiteral("--force"),     QStringLiteral("--changed-only")};
    return flags.contains(option);
}

// An unset variable in a script ("--device $DEV") must not fall back to another line or file.
QString path(const QString& option, const QString& value)
{
    // Empty covers both "--device=" and an empty argument after "--device". parse also sends plain
    // words through here, with a description in place of the option name.
    if (value.isEmpty())
        throw UsageError(QStringLiteral("%1: пустое значение").arg(option));
    return value;
}

// The bytes as they were given: ASCII as it stands, every other byte as \xNN.
QString escaped(const QByteArray& bytes)
{
    QString text;
    for (const char byte : bytes) {
        // A plain char may be signed, so byte 0xD0 would compare as negative and print as a long
        // negative hex number. As uchar it gives "\xD0", and the padding turns byte 0x0A into
        // "\x0A" instead of "\xA".
        const uchar code = uchar(byte);
        text += code >= 0x20 && code < 0x7F
                    ? QString(QLatin1Char(byte))
                    : QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

// A network address that cannot be one is a usage error before any line is touched.
QString deviceName(const QString& option, const QString& value)
{
    // The empty check comes first, so that an empty value is reported as such and not as a
    // malformed address.
    const QString name = path(option, value);
    // Called for its check alone: the parsed address is dropped and the name is handed on as
    // typed. The rethrow turns a Failure into a UsageError and adds the option and its value to
    // the message.
    try {
        LineAddress::parse(name);
    } catch (const Failure& failure) {
        throw UsageError(QStringLiteral("%1 %2: %3").arg(option, name, failure.message()));
    }
    return name;
}

// Starts at 1 because 0 in the port field means that no --port was given. Only the lower bound is
// checked here; text that is no decimal integer, or one too large for int, clears ok.
int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1)
        throw UsageError(QStringLiteral("--port ждёт номер порта (1 для COM1), а не \"%1\"").arg(text));
    return port;
}

// At least 1, so that a given timeout tests as true in the later checks that refuse it for
// commands working without the line.
int milliseconds(const QString& text)
{
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || ms < 1)
        throw UsageError(QStringLiteral("--timeout ждёт число миллисекунд, а не \"%1\"").arg(text));
    return ms;
}

// Keeps the number one-based, as typed. Tank 0 is refused, which leaves 0 free to mean "no
// --tank"; parseTable relies on that to report a missing tank.
int tankNumber(const QString& text)
{
    bool ok = false;
    const int tank = text.toInt(&ok);
    if (!ok || tank < 1 || tank > 16)
        throw UsageError(QStringLiteral("--tank ждёт номер резервуара от 1 до 16, а не \"%1\"").arg(text));
    return tank;
}

double factorValue(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value > 0))
        throw UsageError(QStringLiteral("--factor ждёт положительное число, а не \"%1\"").arg(text));
    return value;
}

// table export FILE.cfg --tank N [-o OUT.csv]; table import FILE.cfg --tank N IN.csv [--factor K] -o OUT.cfg.
CliArguments parseTable(CliArguments result, QStringList positional, const QString& output)
{
    // Removing the action word leaves only file names, so the .cfg is at index 0 and the CSV at
    // index 1 below. With no word at all the empty string ends in the same error as an unknown
    // action.
    const QString what = positional.isEmpty() ? QString() : positional.takeFirst();
    if (what == QLatin1String("export"))
        result.command = CliArguments::Command::TableExport;
    else if (what == QLatin1String("import"))
        result.command = CliArguments::Command::TableImport;
    else
        throw UsageError(QStringLiteral("table: ждётся export или import"));
    const bool importing = result.command == CliArguments::Command::TableImport;
    const QString name = importing ? QStringLiteral("table import") : QStringLiteral("table export");
    // Each test compares a field with its default. verify is the inverted one: it starts true and
    // --no-verify clears it, so false is what shows that the option was given.
    if (result.port != 0 || !result.device.isEmpty() || result.demo || result.timeoutMs || result.force
        || !result.verify || result.dryRun || result.noBackup)
        throw UsageError(QStringLiteral("%1 работает только с файлами: параметры линии и записи не нужны").arg(name));
    // The factor starts at 1, which leaves volumes unchanged, so a value other than 1 is what
    // betrays the option on an export.
    if (!importing && result.factor != 1)
        throw UsageError(QStringLiteral("--factor относится только к table import"));
    if (result.tank == 0)
        throw UsageError(QStringLiteral("%1: не указан резервуар --tank N").arg(name));
    // Import reads two files, the .cfg and the CSV; export reads only the .cfg. The output comes
    // through -o and is not counted here.
    const int files = importing ? 2 : 1;
    // With a single name on import the .cfg is taken as present and the CSV is reported missing;
    // with no name at all it is the .cfg that is missing, for both actions.
    if (positional.size() < files)
        throw UsageError(importing && positional.size() == 1 ? QStringLiteral("table import: не указан файл CSV")
                                                             : QStringLiteral("%1: не указан файл .cfg").arg(name));
    // Index files is the first name too many: "table export a.cfg b.cfg" has files = 1 and reports
    // "b.cfg". The size test just before makes that index valid.
    if (positional.size() > files)
        throw UsageError(QStringLiteral("%1: лишний аргумент \"%2\"").arg(name, positional.at(files)));
    // Only import insists on -o. For export an empty output is allowed and, as the help says,
    // stands for the standard output.
    if (importing && output.isEmpty())
        throw UsageError(QStringLiteral("table import: не указан файл -o ВЫХОД.cfg"));
    result.file = positional.at(0);
    // value() gives an empty string when the index is out of range, which is the export case;
    // at(1) would be out of bounds there.
    result.tableFile = positional.value(1);
    result.output = output;
    return result;
}

// history [STATION] and archive sync: no line, no file.
CliArguments archiveCommand(CliArguments result, const QStringList& positional, const QString& output)
{
    // parse has set the command and taken its word off the list before calling this, so positional
    // holds only what followed. It has also refused --tank, --factor, --force and --changed-only
    // by then, which is why they are not tested here.
    const bool history = result.command == CliArguments::Command::History;
    const QString name = history ? QStringLiteral("history") : QStringLiteral("archive");
    if (result.port != 0 || !result.device.isEmpty() || result.demo || result.timeoutMs || !output.isEmpty()
        || result.dryRun || result.noBackup || !result.verify)
        throw UsageError(
            QStringLiteral("%1 не обращается к контроллеру и не пишет файлов: параметры не нужны").arg(name));
    // Comparing the whole list demands exactly the one word "sync". "archive sync now" fails as
    // well, and the joined words in the message show "sync now" as the unknown action.
    if (!history && positional != QStringList {QStringLiteral("sync")})
        throw UsageError(
            positional.isEmpty()
                ? QStringLiteral("archive: не указано действие sync")
                : QStringLiteral("archive: неизвестное действие \"%1\"").arg(positional.join(QLatin1Char(' '))));
    if (history && positional.size() > 1)
        throw UsageError(QStringLiteral("history: лишний аргумент \"%1\"").arg(positional.at(1)));
    // The station is optional. Without one value(0) leaves it empty, the form that the help
    // describes as listing the stations of the archive.
    if (history)
        result.station = positional.value(0);
    return result;
}

} // namespace

// Works in three stages: collect options and words, name the command from the first word, then
// check what the options mean for that command. The checks run from the general to the particular,
// and their order decides which message a line with several mistakes gets. Later stages rely on
// earlier returns, so moving a check can make it refuse a command that used to have left before
// it.
CliArguments CliArguments::parse(const QStringList& arguments)
{
    CliArguments result;
    QStringList positional;
    QString output;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments.at(i);
        // After "--" each word is kept as it stands, even one spelled like an option or "help":
        // "show -- -a.cfg" shows the file "-a.cfg". The command itself may also come after the
        // "--", since it is simply the first word collected.
        if (optionsEnded) {
            positional.append(option);
            continue;
        }
        if (option == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString value;
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        // Only words starting with "--" are split, so a file named "a=b.cfg" stays whole. The
        // split is at the first "=", and a value may contain more of them: "--device=/dev/x=1"
        // gives "/dev/x=1". The value must be copied before truncate cuts it off the option.
        if (option.startsWith(QLatin1String("--")) && equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
            if (isFlag(option))
                throw UsageError(QStringLiteral("%1 не принимает значения").arg(option));
        } else if (takesValue(option)) {
            // The next argument is the value whatever it looks like, so "-o -x.cfg" names the file
            // "-x.cfg". The increment below makes the loop skip it; otherwise it would be read
            // again as an option or a word.
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1 без значения").arg(option));
            value = arguments.at(++i);
        }
        // Returns a fresh value, dropping what was gathered, so help wins over anything after it
        // and over missing parts of the command. A bad argument before it has already thrown. An
        // option's value is not looked at here: "-o help" writes to a file named "help".
        if (option == QLatin1String("-h") || option == QLatin1String("--help") || option == QLatin1String("help"))
            return CliArguments {};
        // An option given twice keeps its last value. On Windows the --demo branch is compiled
        // out, so a bare --demo ends as an unknown option. A lone "-" is not treated as an option,
        // because of the size test, and goes to the words.
        if (option == QLatin1String("--port"))
            result.port = portNumber(value);
        else if (option == QLatin1String("--device"))
            result.device = deviceName(option, value);
#ifndef Q_OS_WIN
        else if (option == QLatin1String("--demo"))
            result.demo = true;
#endif
        else if (option == QLatin1String("--timeout"))
            result.timeoutMs = milliseconds(value);
        else if (option == QLatin1String("-o") || option == QLatin1String("--output"))
            output = path(option, value);
        else if (option == QLatin1String("--dry-run"))
            result.dryRun = true;
        else if (option == QLatin1String("--no-backup"))
            result.noBackup = true;
        else if (option == QLatin1String("--no-verify"))
            result.verify = false;
        else if (option == QLatin1String("--changed-only"))
            result.changedOnly = true;
        else if (option == QLatin1String("--tank"))
            result.tank = tankNumber(value);
        else if (option == QLatin1String("--factor"))
            result.factor = factorValue(value);
        else if (option == QLatin1String("--force"))
            result.force = true;
        else if (option.startsWith(QLatin1Char('-')) && option.size() > 1)
            throw UsageError(QStringLiteral("неизвестный параметр %1").arg(option));
        else
            positional.append(path(QStringLiteral("имя файла"), option));
    }

    if (positional.isEmpty())
        throw UsageError(
            QStringLiteral("не указана команда: read, write, show, diff, report, table, history или archive sync"));
    // From here on the list holds only the command's own arguments, which the counts below depend
    // on.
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
    else if (command == QLatin1String("table"))
        return parseTable(result, positional, output);
    else if (command == QLatin1String("history"))
        result.command = Command::History;
    else if (command == QLatin1String("archive"))
        result.command = Command::ArchiveSync;
    else
        throw UsageError(QStringLiteral("неизвестная команда \"%1\"").arg(command));

    // The table command has returned above with its own checks of these two, so a value set here
    // belongs to a command that has no use for it.
    if (result.tank != 0 || result.factor != 1)
        throw UsageError(QStringLiteral("--tank и --factor относятся только к команде table"));
    if (result.force && result.command != Command::Write)
        throw UsageError(QStringLiteral("--force относится только к команде write"));
    // Each way of naming the controller adds one: "--port 1 --demo" gives 2 and is refused. A sum
    // of 0 is fine, as the port then comes from the settings file according to the help.
    if (int(result.port != 0) + int(!result.device.isEmpty()) + int(result.demo) > 1)
        throw UsageError(QStringLiteral("--port, --device и --demo вместе не указываются"));
    if (!result.verify && result.command != Command::Write)
        throw UsageError(QStringLiteral("--no-verify относится только к команде write"));
    if ((result.dryRun || result.noBackup || result.changedOnly) && result.command != Command::Write)
        throw UsageError(QStringLiteral("--dry-run, --no-backup и --changed-only относятся только к команде write"));
    // Has to come before the checks of file names below: history may have no argument at all, and
    // the word after archive is an action, not a file.
    if (result.command == Command::History || result.command == Command::ArchiveSync)
        return archiveCommand(result, positional, output);
    // For read the .cfg is the file being written, so its name comes from -o and is stored in
    // file, the field that holds the .cfg for the other commands too. Plain words are refused, so
    // "read a.cfg" without -o cannot be mistaken for a request to save there.
    if (result.command == Command::Read) {
        if (output.isEmpty())
            throw UsageError(QStringLiteral("read: не указан файл -o ФАЙЛ.cfg"));
        if (!positional.isEmpty())
            throw UsageError(QStringLiteral("read: лишний аргумент \"%1\"").arg(positional.first()));
        result.file = output;
        return result;
    }
    // read has returned already, which leaves report as the one command here that may have an
    // output.
    if (!output.isEmpty() && result.command != Command::Report)
        throw UsageError(QStringLiteral("-o относится только к командам read и report"));
    if (result.command == Command::Diff) {
        // One name compares a file with the controller, two compare files with each other. Index 2
        // is touched only when the list is not empty, and under this condition that means at least
        // three names.
        if (positional.isEmpty() || positional.size() > 2)
            throw UsageError(positional.isEmpty()
                                 ? QStringLiteral("diff: не указан файл .cfg")
                                 : QStringLiteral("diff: лишний аргумент \"%1\"").arg(positional.at(2)));
        const bool controller = result.port != 0 || !result.device.isEmpty() || result.demo;
        // With two files there is no exchange, so line options would be ignored silently. With one
        // file they stay optional.
        if (positional.size() == 2 && (controller || result.timeoutMs))
            throw UsageError(QStringLiteral(
                "diff двух файлов не обращается к контроллеру: --port, --device, --demo и --timeout не нужны"));
        result.file = positional.at(0);
        // Empty when one name was given, which is what tells the comparison with the controller
        // from that of two files.
        result.secondFile = positional.value(1);
        return result;
    }
    // write, show and report are left, and each takes exactly one name. Index 1 is read only when
    // there are at least two.
    if (positional.size() != 1)
        throw UsageError(positional.isEmpty()
                             ? QStringLiteral("%1: не указан файл .cfg").arg(command)
                             : QStringLiteral("%1: лишний аргумент \"%2\"").arg(command, positional.at(1)));
    // Of the three commands left only write talks to the controller, so the line options are
    // refused for the other two.
    const bool fileOnly = result.command == Command::Show || result.command == Command::Report;
    if (fileOnly && (result.port != 0 || !result.device.isEmpty() || result.demo || result.timeoutMs))
        throw UsageError(QStringLiteral("%1 не обращается к контроллеру: --port, --device, --demo и --timeout не нужны")
                             .arg(command));
    if (result.command == Command::Report && output.isEmpty())
        throw UsageError(QStringLiteral("report: не указан файл -o ФАЙЛ.pdf"));
    result.file = positional.first();
    // Set without a condition, since the -o check above has made sure that output is empty for
    // write and show.
    result.reportFile = output;
    return result;
}

// Skips the program name and decodes the rest into the strings that parse works on. Every argument
// is tested, not only file names, because which words are names is not known until parse has run.
QStringList CliArguments::fromArgv(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // Decoding bytes that are not valid in the system's encoding loses them: under UTF-8 a
        // lone 0xC0 becomes the replacement character, which encodes back as EF BF BD. Encoding
        // again and comparing finds this.
        const QString argument = QFile::decodeName(bytes);
        // The name would reach the system as other bytes: another file, or one shared with
        // another name alike.
        if (QFile::encodeName(argument) != bytes) {
            // The raw bytes are shown through escaped, as the decoded text no longer holds them.
            throw UsageError(QStringLiteral("\"%1\" - не в кодировке имён файлов системы: файл с таким именем не "
                                            "открыть, не изменив имени")
                                 .arg(escaped(bytes)));
        }
        arguments.append(argument);
    }
    return arguments;
}

// Nothing ties this text to parse: an option or command changed there has to be changed here by
// hand. settingsPath is only shown, so that the user sees which settings file applies.
QString CliArguments::helpText(const QString& settingsPath)
{
#ifndef Q_OS_WIN
    // The choice of line is repeated in the usage of read, write and diff, so it is built once and
    // put in for every %1. Both variants must agree with the --demo branch in parse, which is
    // compiled under the same condition.
    const QString line = QStringLiteral("[--port N | --device ПУТЬ | --demo]");
    const QString demo = QStringLiteral("  --demo         Встроенный демо-контроллер вместо линии: станция-пример,\n"
                                        "                 работающая со скоростью 9600 бод, с тем же состоянием, что\n"
                                        "                 у демо-контроллера окна (записанное в него сохраняется).\n");
#else
    const QString line = QStringLiteral("[--port N | --device ПУТЬ]");
    const QString demo;
#endif
    // %2 stands without a line break of its own because the demo text ends with one; where that
    // text is empty, no blank line remains. All three values go into a single arg call, which
    // replaces them in one pass, so a settings path that contains "%1" is shown as it is.
    return QStringLiteral("tolv-conf-cli — конфигурация контроллера АЗС из командной строки.\n"
                          "Те же чтение, запись и файлы \".cfg\", что и в окне tolv-conf, без окна.\n"
                          "\n"
                          "Использование:\n"
                          "  tolv-conf-cli read  %1 [--timeout МС] -o ФАЙЛ.cfg\n"
                          "  tolv-conf-cli write ФАЙЛ.cfg %1 [--timeout МС] [--no-verify]\n"
                          "                      [--force] [--dry-run] [--no-backup] [--changed-only]\n"
                          "  tolv-conf-cli show  ФАЙЛ.cfg\n"
                          "  tolv-conf-cli diff  A.cfg B.cfg\n"
                          "  tolv-conf-cli diff  ФАЙЛ.cfg %1 [--timeout МС]\n"
                          "  tolv-conf-cli report ФАЙЛ.cfg -o ЛИСТ.pdf\n"
                          "  tolv-conf-cli table export ФАЙЛ.cfg --tank N [-o ТАБЛИЦА.csv]\n"
                          "  tolv-conf-cli table import ФАЙЛ.cfg --tank N ТАБЛИЦА.csv [--factor K]\n"
                          "                      -o ВЫХОД.cfg\n"
                          "  tolv-conf-cli history [СТАНЦИЯ]\n"
                          "  tolv-conf-cli archive sync\n"
                          "  tolv-conf-cli --help\n"
                          "\n"
                          "Команды:\n"
                          "  read   Считывает из контроллера конфигурацию и градуировочные таблицы всех\n"
                          "         активных резервуаров и сохраняет их в ФАЙЛ.cfg — тот же файл, что дают\n"
                          "         в окне \"Считать из контроллера\" и затем сохранение. Существующий файл\n"
                          "         заменяется; при ошибке он остаётся прежним.\n"
                          "  write  Загружает ФАЙЛ.cfg и записывает в контроллер конфигурацию, команду\n"
                          "         \"reload\", затем таблицы файла, которые отличаются от таблиц\n"
                          "         контроллера, — те же команды в том же порядке, что и загрузка файла\n"
                          "         в окне и \"Загрузить в контроллер\".\n"
                          "         Сначала считывает то, что запись заменит, сохраняет это версией в\n"
                          "         архив станций (строка \"Версия архива: НОМЕР\" в потоке ошибок) и\n"
                          "         печатает в поток ошибок, что запись изменит. После проверенной записи\n"
                          "         в архив идёт и то, что контроллер хранит теперь, и архив отправляется\n"
                          "         в общий (remote=), если он задан.\n"
                          "         Каждый записанный файл читается обратно и сравнивается с записанным;\n"
                          "         несовпавшие блоки пишутся ещё раз, и если они снова не совпали, запись\n"
                          "         прекращается (после конфигурации — без \"reload\").\n"
                          "         --no-verify  пропускает эту проверку;\n"
                          "         --dry-run    только напечатать различия (в стандартный вывод),\n"
                          "                      ничего не записывая;\n"
                          "         --no-backup  не сохранять в архив то, что было в контроллере;\n"
                          "         --changed-only  записать только те блоки конфигурации по 32 байта,\n"
                          "                      которые отличаются от считанных из контроллера (вся\n"
                          "                      конфигурация всё равно читается обратно).\n"
                          "         Файл, значения которого не помещаются в свои поля (или таблицы\n"
                          "         которого имеют пропуски), не записывается: ошибки выводятся в поток\n"
                          "         ошибок; --force записывает его как есть (лишние старшие биты отброшены).\n"
                          "         Так же не записывается станция с ошибками проверки (Hmin не меньше\n"
                          "         Hmax, таблица не растёт до Hmax, пистолет на выключенном резервуаре),\n"
                          "         если не указан --force; предупреждения только печатаются.\n"
                          "  show   Печатает содержимое ФАЙЛ.cfg: регистрационные данные, виды топлива,\n"
                          "         резервуары с их топливом, ТРК с пистолетами, модем, принтер, WWW, хост.\n"
                          "         Пароли скрыты. Тексты переводятся из Windows-1251 в кодировку терминала.\n"
                          "         Значения, не поместившиеся в свои поля, перечисляются в потоке ошибок.\n"
                          "         В конце - ошибки и предупреждения проверки станции.\n"
                          "  diff   Печатает различия между A.cfg и B.cfg, или между ФАЙЛ.cfg и\n"
                          "         контроллером, по строке на различие, теми же словами, что окно\n"
                          "         перед записью. Код завершения: 0 — различий нет, 1 — есть, 2 — ошибка.\n"
                          "  report Записывает лист станции ФАЙЛ.cfg в ЛИСТ.pdf (A4) — тот же, что печатает\n"
                          "         окно: регистрационные данные, топливо, резервуары, ТРК, настройки (пароли\n"
                          "         скрыты) и градуировочная таблица каждого активного резервуара с кривой,\n"
                          "         дата и имя файла.\n"
                          "  table export  Градуировочная таблица резервуара N (1-16) из ФАЙЛ.cfg в CSV:\n"
                          "         строка \"уровень;объём\" на каждый уровень до Hmax; без -o - в\n"
                          "         стандартный вывод.\n"
                          "  table import  ВЫХОД.cfg - это ФАЙЛ.cfg с таблицей резервуара N из CSV:\n"
                          "         один столбец объёмов (от уровня 0) или столбцы уровня и объёма с\n"
                          "         любым шагом; между уровнями - линейная интерполяция, за их пределы -\n"
                          "         никогда; десятичная запятая или точка, пробелы между тысячами,\n"
                          "         столбцы через табуляцию, \";\" или \",\"; объёмы умножаются на K\n"
                          "         (1000 - из м³ в литры) и округляются. Таблица, не прошедшая проверку\n"
                          "         (пустой уровень до Hmax, объём не больше предыдущего), не\n"
                          "         записывается: код 1, строка CSV и причина.\n"
                          "  history  Без аргумента — станции архива, по строке на станцию: папка, имя,\n"
                          "         число версий, дата последней. С СТАНЦИЕЙ (папка или имя) — её версии,\n"
                          "         новые сверху: номер версии, дата, автор, первая строка описания.\n"
                          "  archive sync  Забирает из общего архива (remote= в разделе [archive] файла\n"
                          "         настроек) версии других и отправляет свои. Код 0 — архивы совпадают,\n"
                          "         1 — общий архив недоступен (его сообщение в потоке ошибок).\n"
                          "  Вместо ФАЙЛА.cfg команды show и diff принимают версию архива СТАНЦИЯ@НОМЕР\n"
                          "  (номер из history, достаточно первых знаков; СТАНЦИЯ@ — последняя версия).\n"
                          "\n"
                          "Порт (линия 9600 8N1):\n"
                          "  --port N       Порт COMN, как в окне \"Связь\": устройство берётся из раздела\n"
                          "                 [ports] файла настроек окна (строки вида COM1=/dev/ttyUSB0), иначе\n"
                          "                 COM1-32 = /dev/ttyS0-31, COM33-64 = /dev/ttyUSB0-31,\n"
                          "                 COM65-96 = /dev/ttyACM0-31.\n"
                          "  --device ПУТЬ  Устройство напрямую, например /dev/ttyUSB0, или сервер\n"
                          "                 последовательных портов в сети: tcp://ХОСТ:ПОРТ (байты как есть)\n"
                          "                 или rfc2217://ХОСТ:ПОРТ (Telnet с настройкой линии, RFC 2217);\n"
                          "                 IPv6 в скобках: tcp://[::1]:7000.\n"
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
                          "  Ход обмена — строки \"Ход: ЭТАП, команда N из M\" в потоке ошибок: на\n"
                          "  терминале одна обновляемая строка, иначе строка на этап.\n"
                          "  Строки результата, на которые могут опираться сценарии (их вид не меняется):\n"
                          "    Версия архива: НОМЕР         read, write: версия в архиве станций (у write —\n"
                          "                                 прежнее содержимое, затем записанное);\n"
                          "    tolv-conf-cli: ТЕКСТ         ошибка, с тем же текстом, что показывает окно\n"
                          "                                 (\"Таймаут\", \"Порт закрыт\", ошибка порта или\n"
                          "                                 файла), или значение файла, не поместившееся\n"
                          "                                 в своё поле;\n"
                          "    Дошло до контроллера: ...    после ошибки записи: что дошло до контроллера\n"
                          "                                 и что он теперь хранит;\n"
                          "    строки различий              diff, write --dry-run (стандартный вывод) и\n"
                          "                                 write (поток ошибок), по строке на различие.\n"
                          "  Аргумент \"--\" завершает параметры: следующие за ним — имена файлов, даже\n"
                          "  начинающиеся с \"-\".\n"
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
