#include "archive/ArchivedPasswords.h"

#include "base/Failure.h"

namespace {

bool isMark(const ShortString<9>& password)
{
    return TTerminalConfig::GetShortString(password) == ArchivedPasswords::Mark;
}

} // namespace

namespace ArchivedPasswords {

TTerminalConfig withoutPasswords(TTerminalConfig config)
{
    TTerminalConfig::SetShortString(Mark, config.users.admin_psw);
    TTerminalConfig::SetShortString(Mark, config.users.oper_psw);
    return config;
}

bool hasMark(const TTerminalConfig& record)
{
    return isMark(record.users.admin_psw) || isMark(record.users.oper_psw);
}

void keepControllerPasswords(TTerminalConfig& record, const TTerminalConfig& controller)
{
    if (!hasMark(record))
        return;
    const bool adminMissing = isMark(record.users.admin_psw)
                              && (TTerminalConfig::GetShortString(controller.users.admin_psw).isEmpty()
                                  || isMark(controller.users.admin_psw));
    const bool operatorMissing =
        isMark(record.users.oper_psw)
        && (TTerminalConfig::GetShortString(controller.users.oper_psw).isEmpty() || isMark(controller.users.oper_psw));
    if (adminMissing || operatorMissing)
        throw Failure(QStringLiteral("В контроллер ничего не отправлено: версия архива хранится без паролей, а в "
                                     "контроллере их нет (новый или сброшенный). Задайте пароли администратора и "
                                     "оператора (раздел \"Пользователи\") и повторите запись."));
    if (isMark(record.users.admin_psw))
        record.users.admin_psw = controller.users.admin_psw;
    if (isMark(record.users.oper_psw))
        record.users.oper_psw = controller.users.oper_psw;
}

void matchForComparison(TTerminalConfig& one, TTerminalConfig& other)
{
    for (auto field : {&TUsersRec::admin_psw, &TUsersRec::oper_psw}) {
        if (isMark(one.users.*field))
            one.users.*field = other.users.*field;
        else if (isMark(other.users.*field))
            other.users.*field = one.users.*field;
    }
}

} // namespace ArchivedPasswords
